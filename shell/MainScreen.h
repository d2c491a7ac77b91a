#pragma once

#include "Commands.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace wdx {

// "Main": the hospital's name over twelve big buttons for the daily work.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    explicit MainScreen(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    // Enables each button by its view flag.
    void applyRights(const RightsTable& rights);
    QPushButton* button(const QString& caption) const;

signals:
    void commandChosen(const wdx::Command& command);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QList<QPair<Command, QPushButton*>> m_buttons;
};

} // namespace wdx
