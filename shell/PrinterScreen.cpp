/*
 * Shows the workstation's installed printers beside the current user's "Printer in Queue" list,
 * and moves printers between them through Printers. Each action (add, remove, set default) runs
 * through m_printers inside guarded and then calls refresh. refresh refills the queue grid from
 * DefaultPrinter for the current user. Rows are picked by their SNO, which selectedSno reads from
 * column 0 of the grid's GridModel. Remove and set-default also call the m_defaultChanged callback
 * when one is set, because either can change which printer is the default.
 */
#include "PrinterScreen.h"

#include "GridModel.h"
#include "Prompt.h"
#include "Report.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "Session.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

PrinterScreen::PrinterScreen(Database& db, Session& session, PrinterPlatform& platform, QWidget* parent)
    : Screen(db, session, parent), m_printers(db, session, platform), m_platform(platform)
{
    setWindowTitle(QStringLiteral("Printer"));
    setObjectName(QStringLiteral("Printer"));

    m_installed = new QListWidget;
    m_installed->setObjectName(QStringLiteral("installed"));
    auto* installedBox = new QGroupBox(QStringLiteral("Installed Printers"));
    (new QVBoxLayout(installedBox))->addWidget(m_installed);

    m_queue = new QTableView;
    m_queue->setObjectName(QStringLiteral("queue"));
    m_queue->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_queue->setSelectionMode(QAbstractItemView::SingleSelection);
    m_queue->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* queueBox = new QGroupBox(QStringLiteral("Printer in Queue"));
    (new QVBoxLayout(queueBox))->addWidget(m_queue);

    auto* add = new QPushButton(QStringLiteral("Add >>"));
    auto* remove = new QPushButton(QStringLiteral("<< Remove"));
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch();

    auto* lists = new QHBoxLayout;
    lists->addWidget(installedBox, 1);
    lists->addLayout(middle);
    lists->addWidget(queueBox, 1);

    auto* setDefault = new QPushButton(QStringLiteral("Set Selected as Default"));
    auto* print = new QPushButton(QStringLiteral("Print List"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    // commandRow gets an empty first list and these three buttons.
    auto* commands = commandRow({}, {setDefault, print, close});

    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(lists);
    v->addLayout(commands);
    placeCentred(this, panel, 900);

    connect(add, &QPushButton::clicked, this, &PrinterScreen::addPrinter);
    connect(remove, &QPushButton::clicked, this, &PrinterScreen::removePrinter);
    connect(setDefault, &QPushButton::clicked, this, &PrinterScreen::setSelectedDefault);
    // Print List loads the rptPrinterQueue report and runs queueReportSql with the current user id
    // as its only parameter. The session's PrintReportHeading flag fills both heading arguments.
    connect(print, &QPushButton::clicked, this, [this] {
        Session& s = this->session();
        guarded([&] {
            Report report = Report::load(QStringLiteral("rptPrinterQueue"));
            ShowReport(report, Printers::queueReportSql(), {s.CurrentUserId}, s.PrintReportHeading,
                       s.PrintReportHeading, s, this);
        });
    });
    connect(close, &QPushButton::clicked, this, &Screen::closeScreen);

    // The installed list is filled only here, from the platform. Selecting the first row lets Add
    // work before any click in the list.
    m_installed->addItems(m_platform.installedPrinters());
    if (m_installed->count() > 0)
        m_installed->setCurrentRow(0);
    refresh();
}

void PrinterScreen::refresh()
{
    guarded([&] {
        FillGrid(db(), QStringLiteral("select SNO, PrinterName, Def, UID from DefaultPrinter where "
                                      "UID = ? order by SNO"),
                 {session().CurrentUserId}, m_queue);
        m_queue->setColumnWidth(1, 47);
        m_queue->setColumnWidth(2, 200);
        m_queue->setColumnWidth(3, 47);
        m_queue->setColumnWidth(4, 40);
        m_queue->horizontalHeader()->setStretchLastSection(true);
    });
}

int PrinterScreen::selectedSno() const
{
    const QModelIndex i = m_queue->currentIndex();
    auto* model = qobject_cast<GridModel*>(m_queue->model());
    // 0 stands for "nothing selected": there is no current index, or the model is not a GridModel.
    // Printers renumbers the user's rows 1, 2, 3 and so on after each add and remove, so a listed
    // row does not read as 0 there.
    return i.isValid() && model ? model->value(i.row(), 0).toInt() : 0;
}

void PrinterScreen::addPrinter()
{
    const QListWidgetItem* item = m_installed->currentItem();
    if (!item)
        return;
    guarded([&] {
        // A duplicate name comes back as a problem and is shown. The grid is refreshed in either
        // case.
        if (auto problem = m_printers.add(item->text()))
            showProblem(this, *problem);
        refresh();
    });
}

void PrinterScreen::removePrinter()
{
    const int sno = selectedSno();
    if (!sno)
        return;
    guarded([&] {
        // The callback runs after every removal, because removing the default row makes the lowest
        // remaining row the default.
        m_printers.remove(sno);
        refresh();
        if (m_defaultChanged)
            m_defaultChanged();
    });
}

void PrinterScreen::setSelectedDefault()
{
    const int sno = selectedSno();
    if (!sno)
        return;
    guarded([&] {
        // The grid refresh and the callback also run when the platform refused the change; they
        // then see the default as it was.
        if (auto problem = m_printers.setDefault(sno))
            showProblem(this, *problem);
        refresh();
        if (m_defaultChanged)
            m_defaultChanged();
    });
}

} // namespace wdx
