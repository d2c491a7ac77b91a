/*
 * Builds and wires the shared command row of the stock document screens, plus small helpers for
 * the issue-point list, the working-lines grid, reopening a line for editing and the saved mark.
 * Call documentCommands first to create the buttons, then pass its result to bindDocumentKeys to
 * attach the function keys. The helpers do not depend on each other and keep no state.
 */
#include "DocumentCommands.h"

#include "LinesGrid.h"
#include "Prompt.h"
#include "StockLookups.h"
#include "WorkingLines.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace wdx {

DocumentCommands documentCommands(QWidget* screen, const QList<QPushButton*>& own,
                                  const QString& exitCaption)
{
    DocumentCommands c;
    // The layout gets no parent here, so the caller must place c.row in its own layout for the
    // buttons to appear.
    c.row = new QHBoxLayout;
    c.save = new QPushButton(QStringLiteral("&Save  (F5)"), screen);
    c.print = new QPushButton(QStringLiteral("&Pint    (F4)"), screen);
    c.clear = new QPushButton(QStringLiteral("&Clear"), screen);
    c.restore = new QPushButton(QStringLiteral("&Restore Unsaved"), screen);
    c.exit = new QPushButton(exitCaption, screen);
    // The fixed buttons come first and the screen's own buttons follow, so the exit button is
    // always last in the row.
    for (QPushButton* b : {c.save, c.print, c.clear, c.restore})
        c.row->addWidget(b);
    for (QPushButton* b : own)
        c.row->addWidget(b);
    c.row->addWidget(c.exit);
    return c;
}

void bindDocumentKeys(QWidget* screen, const DocumentCommands& c, std::function<void()> printSaved)
{
    // Each key clicks its button only while that button is enabled, so F5 cannot trigger a
    // disabled Save either.
    const auto key = [screen](Qt::Key k, QPushButton* b) {
        auto* s = new QShortcut(QKeySequence(k), screen);
        QObject::connect(s, &QShortcut::activated, b, [b] {
            if (b->isEnabled())
                b->click();
        });
    };
    key(Qt::Key_F5, c.save);
    key(Qt::Key_F4, c.print);
    key(Qt::Key_F12, c.clear);
    // F8 has no button: it calls printSaved directly, whatever state the buttons are in. Restore
    // and exit get no key.
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), screen);
    QObject::connect(f8, &QShortcut::activated, screen, std::move(printSaved));
}

QComboBox* pointList(QWidget* screen, Database& db)
{
    auto* list = new QComboBox(screen);
    list->setObjectName(QStringLiteral("cmbPoint"));
    list->setMinimumWidth(260);
    for (const auto& [id, name] : stocklookup::issuePoints(db))
        list->addItem(QStringLiteral("%1      %2").arg(id).arg(name), id);
    return list;
}

void selectPoint(QComboBox* list, int point)
{
    const int i = list->findData(point);
    if (i >= 0)
        list->setCurrentIndex(i);
}

void showWorkingLines(LinesGrid* grid, QLabel* count, const WorkingLines& working)
{
    grid->setLines(working.lines());
    // The count is read back from the grid after setLines, so it shows what the grid actually
    // holds.
    count->setText(QString::number(grid->lines().size()));
}

bool removeWorkingLine(WorkingLines& working, int sno, const QString& question)
{
    // A zero sno means no line is selected, and the question is then not asked at all.
    if (!sno || !Prompt::current().ask(question, QString(), true))
        return false;
    working.remove(sno);
    return true;
}

bool reopenLine(const LinesGrid* grid, int sno, QLineEdit* snoField,
                const QList<QPair<QLineEdit*, QString>>& fields, QLineEdit* focus)
{
    const QVariantMap line = grid->line(sno);
    // An empty map is taken to mean the grid has no line with this sno; the fields are then left
    // untouched.
    if (line.isEmpty())
        return false;
    snoField->setText(QString::number(sno));
    for (const auto& [field, key] : fields)
        field->setText(line.value(key).toString());
    focus->setFocus();
    return true;
}

void showSavedMark(QLabel* mark, bool unsaved)
{
    mark->setText(unsaved ? QStringLiteral("N") : QStringLiteral("S"));
    mark->setStyleSheet(unsaved
                            ? QStringLiteral("color: red; font-weight: bold; font-size: 16pt;")
                            : QStringLiteral("color: green; font-weight: bold; font-size: 16pt;"));
}

} // namespace wdx
