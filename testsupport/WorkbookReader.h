#pragma once

// The reader script is a raw string, which moc does not read: it never needs to see this file.
#ifndef Q_MOC_RUN

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace wdx::test {

// Run by the system's own python3, whose openpyxl comes from Debian (python3-openpyxl).
inline const char* workbookReaderScript()
{
    return R"PY(
"""Reads a workbook the program wrote, with a reader the program had no part in, and prints what
a spreadsheet user would see as JSON: the headings, every cell's value and type and its number
format, the frozen pane and the filter."""
import datetime
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
rows = []
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        value = cell.value
        if isinstance(value, datetime.datetime):
            kind = "datetime"
            value = value.isoformat()
        elif isinstance(value, datetime.date):
            kind = "date"
            value = value.isoformat()
        elif isinstance(value, datetime.time):
            kind = "time"
            value = value.isoformat()
        elif isinstance(value, bool):
            kind = "bool"
        elif isinstance(value, int):
            kind = "int"
        elif isinstance(value, float):
            kind = "float"
        elif value is None:
            kind = "empty"
        else:
            kind = "text"
        cells.append({"value": value, "type": kind, "format": cell.number_format,
                      "bold": bool(cell.font and cell.font.b)})
    rows.append(cells)
print(json.dumps({"rows": rows, "freeze": sheet.freeze_panes,
                  "filter": sheet.auto_filter.ref}))
)PY";
}

// A workbook as Debian's openpyxl reads it (the script above): "rows" of cells with
// "value", "type" (date, time, datetime, int, float, text, empty), "format" and "bold"; "freeze"
// (the first unfrozen cell) and "filter" (the filtered range). Empty when the reader is missing
// or failed; `error` says why.
inline QJsonObject readWorkbook(const QString& path, QString* error = nullptr)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(workbookReaderScript()), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// True when the reader can run here (python3 with openpyxl).
inline bool workbookReaderAvailable()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

} // namespace wdx::test

#endif // Q_MOC_RUN
