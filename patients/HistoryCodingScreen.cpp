/*
 * Builds the History Coding form, which has a read-only number, a code and a description, with
 * Save, Clear and Close buttons and a search row above a grid of existing codes. Picking a row in
 * the grid (editRow) copies it into the fields. save() passes the fields to the
 * HistoryCodingService and reloads the grid through search(). m_loadedId is the shared state: 0
 * after ClearAll, the picked row's CHID after editRow, and the written row's CHID after a save.
 * The service uses it to choose which row to update.
 */
#include "HistoryCodingScreen.h"

#include "GridModel.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

HistoryCodingScreen::HistoryCodingScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_service(db, session)
{
    setWindowTitle(QStringLiteral("History Coding"));
    setObjectName(QStringLiteral("HistoryCoding"));

    m_sno = new QLineEdit;
    m_sno->setObjectName(QStringLiteral("sno"));
    // Only code ever sets the number: a proposal after ClearAll, or the row's CHID after editRow
    // or save.
    m_sno->setReadOnly(true);
    m_sno->setFocusPolicy(Qt::NoFocus);
    m_sno->setMaximumWidth(90);
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setMaximumWidth(220);
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("description"));
    // Tab moves to the next field instead of typing a tab character into the description.
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(90);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("S.No:"), m_sno);
    form->addRow(QStringLiteral("Code:"), m_code);
    form->addRow(QStringLiteral("Description:"), m_description);
    auto* fields = new QGroupBox;
    fields->setLayout(form);

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    m_clear = commandButton(QStringLiteral("Clear"), QStringLiteral("clear"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    auto* commands = commandRow({}, {m_save, m_clear, m_close});

    m_byCode = new QRadioButton(QStringLiteral("Code"));
    m_byCode->setObjectName(QStringLiteral("byCode"));
    m_byCode->setChecked(true);
    m_byDescription = new QRadioButton(QStringLiteral("Description"));
    m_byDescription->setObjectName(QStringLiteral("byDescription"));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("search"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search by ")));
    searchRow->addWidget(m_byCode);
    searchRow->addWidget(m_byDescription);
    searchRow->addWidget(m_search, 1);

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("grid"));
    setupListGrid(m_grid);
    m_grid->setWordWrap(true);
    m_grid->verticalHeader()->setDefaultSectionSize(500 / 15);

    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(fields);
    rows->addLayout(commands);
    rows->addLayout(searchRow);
    rows->addWidget(m_grid, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addWidget(panel);

    connect(m_save, &QPushButton::clicked, this, &HistoryCodingScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &HistoryCodingScreen::ClearAll);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_search, &QLineEdit::textChanged, this, &HistoryCodingScreen::search);
    // Both radio buttons end up under one parent widget, so Qt makes them exclusive. m_byCode's
    // toggled fires whichever way the choice switches, so this one connection reruns the search
    // both ways.
    connect(m_byCode, &QRadioButton::toggled, this, &HistoryCodingScreen::search);
    connect(m_grid, &QTableView::doubleClicked, this, &HistoryCodingScreen::editRow);
    applyFormBehaviour(this);
    ClearAll();
    search();
}

void HistoryCodingScreen::ClearAll()
{
    guarded([&] {
        m_loadedId = 0;
        // Only a proposal: save() with m_loadedId 0 inserts under the number the service picks,
        // then shows that number.
        m_sno->setText(QString::number(m_service.proposedNumber()));
        m_code->clear();
        m_description->clear();
        // Uses the same right the service checks, so Save is disabled for users the service would
        // refuse anyway.
        m_save->setEnabled(session().Rights.has(MasterRights::Section, Flag::RSav));
    });
    m_code->setFocus();
}

void HistoryCodingScreen::search()
{
    guarded([&] {
        const ListQuery q = HistoryCodingService::listQuery(
            m_byCode->isChecked() ? HistoryCodingService::SearchBy::Code
                                  : HistoryCodingService::SearchBy::Description,
            m_search->text());
        FillGrid(db(), q.sql, q.params, m_grid);
        // One width for each column listQuery selects, in the order CHID, Code, Description, set
        // again after each fill.
        setColumnTwips(m_grid, {700, 1500, 11000});
    });
}

void HistoryCodingScreen::save()
{
    HistoryCodeEntry e{m_loadedId, m_code->text(), m_description->toPlainText()};
    guarded([&] {
        if (auto problem = m_service.check(e)) {
            showProblem(this, *problem);
            return;
        }
        // Asked only when another row already holds the code, and declining leaves both rows
        // unchanged. For example, while editing CHID 5, type the code of CHID 3 and agree: the
        // service overwrites row 3's description and the form then shows row 3.
        if (m_service.codeInUse(e.code, m_loadedId) &&
            !Prompt::current().ask(
                QStringLiteral("This code is already in use. Do you want to replcae?"),
                QStringLiteral("Code")))
            return;
        if (auto problem = m_service.save(e, m_loadedId)) {
            showProblem(this, *problem);
            return;
        }
        // The row written can differ from m_loadedId, as above, so the form follows it and a
        // second Save updates that same row.
        m_loadedId = e.chid;
        m_sno->setText(QString::number(e.chid));
        search();
    });
}

void HistoryCodingScreen::editRow(const QModelIndex& index)
{
    // If the model is not a GridModel or the index is invalid, the double-click changes nothing.
    auto* model = qobject_cast<const GridModel*>(index.model());
    if (!model || !index.isValid())
        return;
    // Columns 0 to 2 follow listQuery's select order: CHID, Code, Description.
    m_loadedId = model->value(index.row(), 0).toLongLong();
    m_sno->setText(QString::number(m_loadedId));
    m_code->setText(model->value(index.row(), 1).toString());
    m_description->setPlainText(model->value(index.row(), 2).toString());
}

} // namespace wdx
