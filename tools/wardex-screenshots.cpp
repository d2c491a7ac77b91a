// wardex-screenshots --database <demonstration> --out <folder> [--day YYYY-MM-DD]
// The guide's pictures: each screen the guide describes, opened on the demonstration hospital
// offscreen at a fixed size in the fonts the packages bring, saved as <folder>/<name>.png; then
// the main screen with its dashboard at 1366 x 768 and 1024 x 768.
// The same database and build give the same pixels, so a changed picture shows a changed screen:
// the clock stands at --day (the demonstration's last day) so dates and default periods are the
// demonstration's own, not the day the pictures are taken.

#include "Clock.h"
#include "CommandLine.h"
#include "ConnectionChoice.h"
#include "DashboardPanel.h"
#include "Database.h"
#include "HospitalInfo.h"
#include "MainScreen.h"
#include "MainWindow.h"
#include "PatientRecordsScreens.h"
#include "Program.h"
#include "RightsService.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

using namespace wdx;

namespace {

// The screen behind each picture of the guide, by page.
struct Shot {
    const char* file;
    QString screen;
};

const Shot Shots[] = {
    {"reception", ScreenId::Reception},
    {"admission", ScreenId::Admission},
    {"patient-accounts", ScreenId::PatientAccounts},
    {"patient-history", ScreenId::PatientHistory},
    {"rooms", ScreenId::Rooms},
    {"lab-reception", ScreenId::LabReception},
    {"test-entry", ScreenId::TestEntry},
    {"test-results", ScreenId::TestResults},
    {"lab-extra", ScreenId::LabExtra},
    {"lab-collection", ScreenId::LabCollection},
    {"sale-invoice", ScreenId::SaleInvoice},
    {"purchase-invoice", ScreenId::PurchaseInvoice},
    {"stock-issue", ScreenId::StockIssue},
    {"items", ScreenId::Items},
    {"stock-positions", ScreenId::StockPositions},
    {"staff-registration", ScreenId::StaffRegistration},
    {"attendance", ScreenId::Attendance},
    {"generate-salary", ScreenId::GenerateSalary},
    {"salary-payments", ScreenId::SalaryPayments},
    {"general-voucher", ScreenId::GeneralVoucher},
    {"expenses", ScreenId::Expenses},
    {"trial-balance", ScreenId::TrialBalance},
    {"income-statement", ScreenId::IncomeStatement},
    {"balance-sheet", ScreenId::BalanceSheet},
    {"equipment", ScreenId::Equipment},
    {"equipment-purchase", ScreenId::EquipmentPurchase},
    {"equipment-issue", ScreenId::EquipmentIssue},
    {"transport", ScreenId::Transport},
    {"patient-reports", ScreenId::PatientReports},
    {"chart-reports", ScreenId::ChartReports},
    {"sessions", ScreenId::Sessions},
};

// The frame after the administrator's login: the main screen, its dashboard refreshed, at each
// size. Returns the pictures written.
int mainScreenShots(std::unique_ptr<Database> db, Session& session, const ScreenRegistry& screens,
                    const QDir& out)
{
    const SettingsFiles files(session.SettingsPath);
    files.createDefaults(session.ComputerName);
    std::unique_ptr<Database> connection = std::move(db);
    MainWindow frame(session, files, connection, screens);
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.resize(1366, 768);
    frame.show();
    frame.applyMenuState(ApplyMenuRights(session.Rights));
    frame.showMainScreen();
    auto* panel = qobject_cast<DashboardPanel*>(frame.mainPanel());
    if (panel)
        panel->waitForRefresh();
    int written = 0;
    for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
        frame.resize(size);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QString file = out.filePath(
            QStringLiteral("dashboard-%1x%2.png").arg(size.width()).arg(size.height()));
        if (frame.grab().save(file))
            ++written;
    }
    if (panel)
        panel->loggedOff();
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine cli(QStringLiteral("wardex-screenshots"),
                    QStringLiteral("Pictures of the screens the user guide describes, taken "
                                   "offscreen on a demonstration hospital."));
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("The demonstration database."),
                                            QStringLiteral("file|uri"));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("The folder the PNG files go to."),
                                       QStringLiteral("folder"));
    const QCommandLineOption dayOption(
        QStringLiteral("day"),
        QStringLiteral("The day the screens take for today (the demonstration's last day)."),
        QStringLiteral("yyyy-MM-dd"));
    cli.parser().addOption(databaseOption);
    cli.parser().addOption(outOption);
    cli.parser().addOption(dayOption);
    if (const auto status = cli.parse(argc, argv))
        return *status;
    if (!cli.parser().isSet(databaseOption) || !cli.parser().isSet(outOption))
        return cli.fail(QStringLiteral("--database and --out are required"));
    if (cli.parser().isSet(dayOption)) {
        const QDate day = QDate::fromString(cli.parser().value(dayOption), Qt::ISODate);
        if (!day.isValid())
            return cli.fail(QStringLiteral("--day needs a date as yyyy-MM-dd"));
        // The evening of the last day, after the counters closed the day's sessions at 21:00:
        // the whole day's work is on screen and the new sessions have just opened.
        Clock::set(day, QTime(21, 30));
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fonts of the Makefile's packages, whatever the machine's defaults.
    QFont font(QStringLiteral("Liberation Sans"), 9);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    QApplication::setStyle(QStringLiteral("Fusion"));

    try {
        auto db = Database::open(connectionFromText(cli.parser().value(databaseOption)));
        QTemporaryDir settings;
        Session session = Session::administrator(QStringLiteral("RECEPTION-1"), db.get());
        session.SettingsPath = settings.path() + QLatin1Char('/');
        const HospitalDetails hospital = HospitalInfoService(*db, session).load();
        session.HospitalName = hospital.name;
        session.HospitalAddress = hospital.address;
        session.HospitalPhone = hospital.contact;

        // The screens as the program registers them; nothing here logs off.
        ScreenRegistry screens;
        registerAllScreens(screens, [] {});

        const QDir out(cli.parser().value(outOption));
        QDir().mkpath(out.path());
        int written = 0;
        for (const Shot& shot : Shots) {
            // A screen that shows a fresh document key draws it from a seeded generator, so
            // the key in the picture is the same on every run.
            Clock::seedKeys(1);
            const QWidgetList before = QApplication::topLevelWidgets();
            QWidget* screen = screens.create(shot.screen, *db, session);
            if (screen) {
                screen->setAttribute(Qt::WA_DontShowOnScreen);
                screen->resize(1366, 768);
                screen->show();
            } else {
                // A command that opens its own dialog (Trial Balance) returns none: the picture
                // is the dialog it opened, at its own size.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && !before.contains(w))
                        screen = w;
            }
            if (!screen) {
                std::fprintf(stderr, "no screen %s\n", qPrintable(shot.screen));
                continue;
            }
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            const QString file =
                out.filePath(QString::fromLatin1(shot.file) + QStringLiteral(".png"));
            if (screen->grab().save(file))
                ++written;
            delete screen;
        }
        written += mainScreenShots(Database::open(db->spec()), session, screens, out);
        std::printf("%d pictures in %s\n", written, qPrintable(out.path()));
        return written > 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
