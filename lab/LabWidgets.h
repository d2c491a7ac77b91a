#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QTableWidget>

namespace wdx::lab {

// Small builders shared by the laboratory's screens.

inline QLineEdit* edit(const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    if (readOnly) {
        // A shown value reads from its start, and whole in the tool tip when it is too long.
        QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& text) {
            e->setCursorPosition(0);
            e->setToolTip(text);
        });
    }
    return e;
}

inline QComboBox* list(const char* name)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    return c;
}

inline QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

inline QPushButton* button(const QString& text, const char* name, const QString& hint = {})
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// A bold read-only value of a heading.
inline QLabel* value(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(QStringLiteral("font-weight: bold"));
    return l;
}

// The invoice heading of the bench screens: lab number, PR number (a label or a box, under
// the screen's own caption), patient, physician, specimen and the two dates, in a grid whose
// rows 0 to 2 are filled; the caller adds rows below.
struct InvoiceHeading {
    QGridLayout* grid = nullptr;
    QLineEdit* labNo = nullptr;
    QLabel *name = nullptr, *physician = nullptr, *specimen = nullptr, *date = nullptr,
           *delDate = nullptr;
};

inline InvoiceHeading invoiceHeading(QWidget* prNo, const QString& prCaption)
{
    InvoiceHeading h;
    h.grid = new QGridLayout;
    h.labNo = edit("LabNo");
    h.labNo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), h.labNo));
    h.labNo->setMaximumWidth(160);
    h.name = value("PName");
    h.physician = value("Physician");
    h.specimen = value("Specimen");
    h.date = value("ReportDate");
    h.delDate = value("DeliveryDate");
    QGridLayout* g = h.grid;
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->addWidget(caption(QStringLiteral("   Lab No.")), 0, 0);
    g->addWidget(h.labNo, 0, 1);
    g->addWidget(caption(prCaption), 0, 2);
    g->addWidget(prNo, 0, 3);
    g->addWidget(caption(QStringLiteral("Patient Name:")), 1, 0);
    g->addWidget(h.name, 1, 1);
    g->addWidget(caption(QStringLiteral("Physician:")), 1, 2);
    g->addWidget(h.physician, 1, 3);
    g->addWidget(caption(QStringLiteral("Specimen")), 2, 0);
    g->addWidget(h.specimen, 2, 1);
    g->addWidget(caption(QStringLiteral("Report Date:")), 2, 2);
    auto* dates = new QHBoxLayout;
    dates->addWidget(h.date);
    dates->addWidget(h.delDate);
    dates->addStretch();
    g->addLayout(dates, 2, 3);
    return h;
}

// A grid with these headings; rows are whole-row selected.
inline QTableWidget* grid(const char* name, const QStringList& headings)
{
    auto* g = new QTableWidget(0, int(headings.size()));
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headings);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Sets one row of a grid; editable only in the given columns.
inline void setRow(QTableWidget* g, int row, const QStringList& values,
                   const QList<int>& editable = {}, const QList<int>& rightAligned = {})
{
    for (int c = 0; c < values.size() && c < g->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(values[c]);
        if (!editable.contains(c))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (rightAligned.contains(c))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(row, c, item);
    }
}

inline QString cell(const QTableWidget* g, int row, int column)
{
    const QTableWidgetItem* i = g->item(row, column);
    return i ? i->text() : QString();
}

} // namespace wdx::lab
