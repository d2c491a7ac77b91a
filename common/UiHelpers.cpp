#include "UiHelpers.h"

#include "FormKeys.h"
#include "Prompt.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace wdx {

void applyFormBehaviour(QWidget* form)
{
    FormKeys::install(form);
}

void placeCentred(QWidget* screen, QWidget* panel, int maxWidth)
{
    panel->setMaximumWidth(maxWidth);
    auto* rows = new QVBoxLayout(screen);
    rows->setContentsMargins(24, 24, 24, 24);
    auto* columns = new QHBoxLayout;
    columns->addStretch(1);
    columns->addWidget(panel, 4);
    columns->addStretch(1);
    rows->addLayout(columns);
    rows->addStretch();
}

void Screen::closeScreen()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void Screen::showDatabaseError(const QString& text)
{
    Prompt::current().show(Problem::critical(text, QStringLiteral("Database Error")));
}

} // namespace wdx
