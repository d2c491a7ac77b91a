#include "Database.h"
#include "Prompt.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wardex"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2").arg(WARDEX_VERSION_MAJOR).arg(WARDEX_VERSION_MINOR));

    wdx::Startup startup;
    try {
        startup.openDatabase();
    } catch (const wdx::DbError& e) {
        wdx::Prompt::current().show(wdx::Problem::critical(e.text(), QStringLiteral("Login Error")));
        return 1;
    }
    wdx::MainFrame frame(startup.db(), startup.session());
    frame.show();
    return app.exec();
}
