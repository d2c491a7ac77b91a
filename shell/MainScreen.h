#pragma once

#include "Commands.h"

#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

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
    // The panel under the buttons (the screen keeps it); while it shows, the buttons and the
    // title move closer so that both fit the screen.
    void setPanel(QWidget* panel);
    QWidget* panel() const { return m_panel; }
    void showPanel(bool shown);

signals:
    void commandChosen(const wdx::Command& command);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QList<QPair<Command, QPushButton*>> m_buttons;
    QWidget* m_panel = nullptr;
    QVBoxLayout* m_column;
    QGridLayout* m_grid;
};

} // namespace wdx
