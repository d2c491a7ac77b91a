#include "DocumentCommands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace wdx {

DocumentCommands documentCommands(QWidget* screen, const QList<QPushButton*>& own,
                                  const QString& exitCaption)
{
    DocumentCommands c;
    c.row = new QHBoxLayout;
    c.save = new QPushButton(QStringLiteral("&Save  (F5)"), screen);
    c.print = new QPushButton(QStringLiteral("&Pint    (F4)"), screen);
    c.clear = new QPushButton(QStringLiteral("&Clear"), screen);
    c.restore = new QPushButton(QStringLiteral("&Restore Unsaved"), screen);
    c.exit = new QPushButton(exitCaption, screen);
    for (QPushButton* b : {c.save, c.print, c.clear, c.restore})
        c.row->addWidget(b);
    for (QPushButton* b : own)
        c.row->addWidget(b);
    c.row->addWidget(c.exit);
    return c;
}

void bindDocumentKeys(QWidget* screen, const DocumentCommands& c, std::function<void()> printSaved)
{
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
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), screen);
    QObject::connect(f8, &QShortcut::activated, screen, std::move(printSaved));
}

void showSavedMark(QLabel* mark, bool unsaved)
{
    mark->setText(unsaved ? QStringLiteral("N") : QStringLiteral("S"));
    mark->setStyleSheet(unsaved
                            ? QStringLiteral("color: red; font-weight: bold; font-size: 16pt;")
                            : QStringLiteral("color: green; font-weight: bold; font-size: 16pt;"));
}

} // namespace wdx
