/*
 * Draws the start screen: a title over a grid of buttons built from mainScreenButtons, on a blue
 * gradient, with room for one optional panel beneath. A click emits commandChosen with that
 * button's Command and runs nothing itself. m_buttons keeps each Command with its button so that
 * button, applyRights and showPanel can walk them. setPanel inserts into the column the
 * constructor builds.
 */
#include "MainScreen.h"

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace wdx {

MainScreen::MainScreen(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Main"));
    setObjectName(QStringLiteral("Main"));
    m_title = new QLabel(QStringLiteral("WARDEX"));
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont f = m_title->font();
    f.setPointSizeF(f.pointSizeF() * 2.4);
    f.setBold(true);
    m_title->setFont(f);
    m_title->setStyleSheet(QStringLiteral("QLabel { color: white; }"));

    auto* grid = new QGridLayout;
    m_grid = grid;
    grid->setSpacing(18);
    const QList<Command> commands = mainScreenButtons();
    for (int i = 0; i < commands.size(); ++i) {
        auto* b = new QPushButton(commands[i].caption);
        b->setObjectName(commands[i].caption);
        b->setMinimumSize(210, 64);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral(
            "QPushButton { background: rgba(255,255,255,235); color: #1d3f6e; font-size: 15px;"
            " font-weight: bold; border: 1px solid #9fb6d3; border-radius: 8px; }"
            "QPushButton:hover { background: #fff8d8; }"
            "QPushButton:disabled { background: rgba(255,255,255,110); color: #7d8da3; }"));
        const Command c = commands[i];
        connect(b, &QPushButton::clicked, this, [this, c] { emit commandChosen(c); });
        // Twelve buttons fill rows 0 to 3; index 7, P. Accounts, lands at row 2, column 1.
        grid->addWidget(b, i / 3, i % 3);
        m_buttons.append({c, b});
    }
    // The column holds, in order, stretch 2, the title, a 30-pixel spacing, the centred grid and
    // stretch 3. showPanel relies on the spacing being item 2 and the stretches being first and
    // last.
    auto* v = new QVBoxLayout(this);
    m_column = v;
    v->addStretch(2);
    v->addWidget(m_title);
    v->addSpacing(30);
    auto* centre = new QHBoxLayout;
    centre->addStretch();
    centre->addLayout(grid);
    centre->addStretch();
    v->addLayout(centre);
    v->addStretch(3);
}

void MainScreen::setPanel(QWidget* panel)
{
    m_panel = panel;
    // Under the buttons, before the closing stretch.
    m_column->insertWidget(m_column->count() - 1, panel);
    // A newly set panel starts hidden, with the roomy layout, until showPanel(true) is called.
    showPanel(false);
}

void MainScreen::showPanel(bool shown)
{
    if (m_panel)
        m_panel->setVisible(shown);
    shown = shown && m_panel;
    // Without a panel the screen is laid out as it always was.
    for (const auto& [c, b] : m_buttons)
        b->setMinimumSize(210, shown ? 44 : 64);
    m_grid->setSpacing(shown ? 10 : 18);
    m_column->setStretch(0, shown ? 0 : 2);
    m_column->setStretch(m_column->count() - 1, shown ? 0 : 3);
    if (QLayoutItem* gap = m_column->itemAt(2); gap && gap->spacerItem())
        gap->spacerItem()->changeSize(0, shown ? 12 : 30);
    m_column->invalidate();
}

void MainScreen::setTitle(const QString& title)
{
    m_title->setText(title.toUpper());
}

void MainScreen::applyRights(const RightsTable& rights)
{
    // Enabled state comes from mainButtonEnabled by caption, not from the Command's own right,
    // which still travels with commandChosen.
    for (const auto& [c, b] : m_buttons)
        b->setEnabled(mainButtonEnabled(c.caption, rights));
}

QPushButton* MainScreen::button(const QString& caption) const
{
    for (const auto& [c, b] : m_buttons)
        if (c.caption == caption)
            return b;
    return nullptr;
}

void MainScreen::paintEvent(QPaintEvent*)
{
    // The background: a calm blue wash, drawn rather than shipped as a picture file.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x2b, 0x5c, 0x93));
    g.setColorAt(1, QColor(0x16, 0x33, 0x5a));
    p.fillRect(rect(), g);
}

} // namespace wdx
