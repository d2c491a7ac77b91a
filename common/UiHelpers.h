#pragma once

#include <QColor>
#include <QHBoxLayout>
#include <QObject>
#include <QWidget>
#include <functional>

class QMdiSubWindow;
class QPushButton;
class QTableView;

namespace wdx {

class Database;
struct Session;

// Light red (&HC0C0FF) of a box whose value does not agree.
inline QColor lightRed()
{
    return QColor(255, 192, 192);
}

// Gives every text box of a form the shared keyboard habits (FormKeys): whole text selected and
// light yellow while focused, white again after; Enter moves to the next field.
void applyFormBehaviour(QWidget* form);

// A command button of a screen, found by tests under its object name.
QPushButton* commandButton(const QString& caption, const QString& objectName);
// A screen's row of commands: `left` at the left edge, `right` pushed to the right edge.
QHBoxLayout* commandRow(std::initializer_list<QWidget*> left,
                        std::initializer_list<QWidget*> right);
// A read-only list grid (setupListGrid) with an object name.
QTableView* listGrid(const QString& objectName);

// Lays the panel out centred at the top of the screen, at most maxWidth pixels wide.
void placeCentred(QWidget* screen, QWidget* panel, int maxWidth);

// A read-only list grid filled by FillGrid: whole rows selected one at a time, shaded rows.
void setupListGrid(QTableView* grid);
// A width given in twips, as the original layouts measured them for a small dialog font, in
// pixels of this widget's font: a PR number or a date still fits the column it was given.
int twipsToPixels(const QWidget* widget, int twips);
// Widths of the grid's columns from `first` on, in twips; 0 hides the column. A column is never
// narrower than its heading or the rows it shows.
void setColumnTwips(QTableView* grid, int first, const QList<int>& twips);
// The same for the query's columns of a FillGrid list (after its hidden serial column).
void setColumnTwips(QTableView* grid, const QList<int>& twips);
// The row of the grid's current selection, -1 when none.
int selectedRow(const QTableView* grid);

// The screen `matches` finds open beside `from` in the frame is brought forward; otherwise
// `make` makes one, opened in the frame (or as a window of its own when `from` is outside it).
QWidget* openBeside(QWidget* from, const std::function<bool(QWidget*)>& matches,
                    const std::function<QWidget*()>& make);
template <typename T> T* openBeside(QWidget* from, const std::function<T*()>& make)
{
    return static_cast<T*>(openBeside(
        from, [](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
        [&make]() -> QWidget* { return make(); }));
}

// The parent every screen has: its database and session, and "Close" closing the child window
// that hosts it.
class Screen : public QWidget {
    Q_OBJECT
public:
    Screen(Database& db, Session& session, QWidget* parent = nullptr)
        : QWidget(parent), m_db(db), m_session(session)
    {}
    Database& db() const { return m_db; }
    Session& session() const { return m_session; }
    // Most screens open maximised in the frame.
    virtual bool opensMaximised() const { return true; }

public slots:
    void closeScreen();

protected:
    // Runs work that may fail on the database and shows the failure; false when it failed.
    template <typename F> bool guarded(F&& work);
    void showDatabaseError(const QString& text);

private:
    Database& m_db;
    Session& m_session;
};

} // namespace wdx

#include "Database.h"

template <typename F> bool wdx::Screen::guarded(F&& work)
{
    try {
        work();
        return true;
    } catch (const DbError& e) {
        showDatabaseError(e.text());
        return false;
    } catch (const std::exception& e) {
        // Reports and files fail with their own errors; the text says what went wrong.
        showDatabaseError(QString::fromUtf8(e.what()));
        return false;
    }
}
