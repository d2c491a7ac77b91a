/*
 * Shows the main screen's dashboard: a row of clickable tiles and a two-line chart, filled from
 * DashboardFigures that a worker reads over a connection of its own. loggedIn clears everything,
 * hides what the rights forbid, starts a refresh and then a one-minute timer. Each refresh runs
 * Dashboard::refresh off the window thread into a shared result object. finished picks that result
 * up on the window thread and passes it to showFigures; on failure it keeps the last figures,
 * greyed through setStale, and shows a note. m_active gates both starting a run and showing one,
 * so a run that ends after a log off is dropped.
 */
#include "DashboardPanel.h"

#include "Clock.h"
#include "Format.h"
#include "ScreenRegistry.h"
#include "Session.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

namespace wdx {

namespace {

// Tile captions, also used as each tile button's object name. They are indexed by tile number, so
// their order must follow Tile's values from 0 to TileCount - 1.
const char* const kTitles[TileCount] = {
    "Registrations today", "Beds", "Counter sessions", "Lab", "Pharmacy", "Salary"};

// A tile lists at most this many lines of its kind, then how many more there are.
constexpr int kLines = 4;

// Formats a Money value for the Sessions tile by passing its database value to formatAmount.
QString amount(const Money& m)
{
    return formatAmount(m.toDb(), 0, true);
}

// Turns at most kLines items into lines through `line`, then adds a count of the rest. For
// example, 6 items give 4 lines and "+ 2 more", 3 items give 3 lines, and no items give an empty
// list.
template <typename T, typename F> QStringList limited(const QList<T>& items, F line)
{
    QStringList out;
    for (int i = 0; i < items.size() && i < kLines; ++i)
        out.append(line(items[i]));
    if (items.size() > kLines)
        out.append(QStringLiteral("+ %1 more").arg(items.size() - kLines));
    return out;
}

// Builds one tile's rich text, with the lines joined by <br>. Names from the data are HTML-escaped
// because the body label renders rich text; numbers and fixed words, some of them bold, go in as
// they are.
QString tileBody(Tile t, const DashboardFigures& f)
{
    QStringList lines;
    switch (t) {
    case Tile::Registrations:
        lines.append(QStringLiteral("<b>%1</b> registered").arg(f.registrationsTotal));
        // An empty department name is listed as "(none)" rather than as a bare colon.
        lines += limited(f.registrations, [](const DepartmentCount& d) {
            return QStringLiteral("%1: %2")
                .arg(d.department.isEmpty() ? QStringLiteral("(none)")
                                            : d.department.toHtmlEscaped())
                .arg(d.count);
        });
        break;
    case Tile::Beds:
        // With no wards the tile says so, and limited then adds nothing.
        if (f.beds.isEmpty())
            lines.append(QStringLiteral("No beds"));
        lines += limited(f.beds, [](const WardBeds& w) {
            return QStringLiteral("%1: %2 in, <b>%3 free</b>")
                .arg(w.roomType.toHtmlEscaped())
                .arg(w.occupied)
                .arg(w.free);
        });
        break;
    case Tile::Sessions:
        if (f.sessions.isEmpty())
            lines.append(QStringLiteral("No open session"));
        lines += limited(f.sessions, [](const CounterCash& c) {
            return QStringLiteral("%1 #%2: <b>%3</b>")
                .arg(c.name.toHtmlEscaped())
                .arg(c.snid)
                .arg(amount(c.cash));
        });
        break;
    case Tile::Lab:
        lines.append(QStringLiteral("<b>%1</b> awaiting results").arg(f.lab.tests));
        // With nothing waiting, the tile shows the window the count covers. Otherwise it shows the
        // age of the oldest test, singular for one: 1 gives "oldest 1 day old" and 3 gives "oldest
        // 3 days old".
        lines.append(f.lab.tests == 0
                         ? QStringLiteral("(last %1 days)").arg(Dashboard::LabDays)
                         : QStringLiteral("oldest %1 day%2 old")
                               .arg(f.labOldestDays)
                               .arg(f.labOldestDays == 1 ? QString() : QStringLiteral("s")));
        break;
    case Tile::Pharmacy:
        lines.append(QStringLiteral("At minimum: <b>%1</b> store, <b>%2</b> points")
                         .arg(f.storeAtMinimum)
                         .arg(f.pointsAtMinimum));
        lines.append(QStringLiteral("Expiring: %1 in 30 d, %2 in 90 d")
                         .arg(f.expiry.within30)
                         .arg(f.expiry.within90));
        lines.append(QStringLiteral("Expired: <b>%1</b>").arg(f.expiry.expired));
        // This line appears only when some expiry dates could not be read.
        if (f.expiry.unreadable > 0)
            lines.append(QStringLiteral("expiry unreadable: %1").arg(f.expiry.unreadable));
        break;
    case Tile::Salary:
        lines.append(f.salaryMonth);
        // Three states, checked in this order: "not generated" wins over "closed", and "paid of
        // rows" is shown only for a generated month that is still open.
        if (!f.salary.generated)
            lines.append(QStringLiteral("<b>not generated</b>"));
        else if (f.salary.closed)
            lines.append(QStringLiteral("closed"));
        else
            lines.append(QStringLiteral("generated, paid <b>%1 of %2</b>")
                             .arg(f.salary.paid)
                             .arg(f.salary.rows));
        break;
    }
    return lines.join(QStringLiteral("<br>"));
}

} // namespace

// Builds every widget once; later, login and refresh only change texts, points and visibility. The
// panel stays hidden until loggedIn decides whether this user may see any of it.
DashboardPanel::DashboardPanel(const ConnectionSpec& spec, QWidget* parent)
    : MainPanel(parent), m_spec(spec), m_run(QStringLiteral("dashboard"))
{
    setObjectName(QStringLiteral("dashboard"));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (int t = 0; t < TileCount; ++t) {
        auto* b = new QPushButton;
        b->setObjectName(QString::fromLatin1(kTitles[t]));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumSize(150, 112);
        b->setMaximumHeight(124);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* title = new QLabel(QString::fromLatin1(kTitles[t]));
        title->setObjectName(QStringLiteral("title"));
        auto* body = new QLabel;
        body->setObjectName(QStringLiteral("body"));
        body->setTextFormat(Qt::RichText);
        body->setWordWrap(true);
        body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The labels let mouse events through, so a click anywhere on the tile reaches the button
        // and triggers its hover style.
        for (QLabel* l : {title, body})
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* v = new QVBoxLayout(b);
        v->setContentsMargins(8, 6, 8, 6);
        v->setSpacing(2);
        v->addWidget(title);
        v->addWidget(body, 1);
        // A click asks for the tile's command using the figures last shown, not fresh ones.
        connect(b, &QPushButton::clicked, this,
                [this, t] { Q_EMIT commandChosen(Dashboard::command(Tile(t), m_figures)); });
        tiles->addWidget(b);
        m_tiles[t] = b;
        m_bodies[t] = body;
    }

    m_registrations = new QLineSeries;
    m_registrations->setName(QStringLiteral("Registrations"));
    m_cash = new QLineSeries;
    m_cash->setName(QStringLiteral("Cash received"));
    m_chart = new QChart;
    m_chart->addSeries(m_registrations);
    m_chart->addSeries(m_cash);
    m_days = new QDateTimeAxis;
    m_days->setFormat(QStringLiteral("dd MMM"));
    m_days->setTickCount(8);
    m_countAxis = new QValueAxis;
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    m_countAxis->setTickCount(5);
    m_cashAxis = new QValueAxis;
    m_cashAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_cashAxis->setTickCount(5);
    m_chart->addAxis(m_days, Qt::AlignBottom);
    m_chart->addAxis(m_countAxis, Qt::AlignLeft);
    m_chart->addAxis(m_cashAxis, Qt::AlignRight);
    // Both series share the date axis at the bottom. Registrations are scaled on the left axis and
    // cash on the right, so each line keeps its own range.
    m_registrations->attachAxis(m_days);
    m_registrations->attachAxis(m_countAxis);
    m_cash->attachAxis(m_days);
    m_cash->attachAxis(m_cashAxis);
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->setMargins(QMargins(4, 0, 4, 0));
    m_chart->setBackgroundRoundness(8);
    m_chartView = new QChartView(m_chart);
    m_chartView->setObjectName(QStringLiteral("chart"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // The chart takes what height the screen has left, within reason.
    m_chartView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_chartView->setMinimumHeight(170);
    m_chartView->setMaximumHeight(260);

    // Holds the text of a failed refresh; it stays hidden until a refresh fails.
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setStyleSheet(QStringLiteral("QLabel { color: #f3e3a0; }"));
    m_note->hide();

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addLayout(tiles);
    v->addWidget(m_chartView);
    v->addWidget(m_note);

    // Applies the normal tile style before any figures exist.
    setStale(false);
    m_timer = new QTimer(this);
    m_timer->setInterval(IntervalMs);
    connect(m_timer, &QTimer::timeout, this, &DashboardPanel::refresh);
    // The run's elapsed time is ignored; only success and the error text are passed on.
    connect(&m_run, &OffThreadRun::finished, this,
            [this](bool ok, const QString& error, qint64) { finished(ok, error); });
    hide();
}

DashboardPanel::~DashboardPanel() = default;

// Starts a fresh view for the user with these rights and returns whether the panel is shown.
// Figures, tile texts, chart points and the note are cleared before anything else is decided, so
// nothing read for the previous user survives, even when the new one may see nothing.
bool DashboardPanel::loggedIn(const RightsTable& rights)
{
    m_rights = rights;
    m_active = true;
    // Figures read for the previous user are not shown to this one.
    m_figures = DashboardFigures{};
    m_lastRefreshed = {};
    for (QLabel* body : m_bodies)
        body->clear();
    m_registrations->clear();
    m_cash->clear();
    m_note->hide();
    setStale(false);
    applyVisibility();
    const bool any = Dashboard::anythingAllowed(rights);
    setVisible(any);
    // With no right to any part, the panel stays hidden and inactive, and no timer is started.
    if (!any) {
        m_active = false;
        return false;
    }
    // The first refresh starts now, rather than one interval after login.
    refresh();
    m_timer->start();
    return true;
}

// Stops the timer and marks the panel inactive, so finished drops the result of any refresh still
// running. The figures on screen are left as they are.
void DashboardPanel::loggedOff()
{
    m_active = false;
    m_timer->stop();
}

// Shows each tile and each chart line only under its right. Each line's axis follows its line, and
// the whole chart is hidden when neither line is allowed.
void DashboardPanel::applyVisibility()
{
    for (int t = 0; t < TileCount; ++t)
        m_tiles[t]->setVisible(Dashboard::tileAllowed(Tile(t), m_rights));
    const bool registrations = Dashboard::registrationsLineAllowed(m_rights);
    const bool cash = Dashboard::cashLineAllowed(m_rights);
    m_registrations->setVisible(registrations);
    m_countAxis->setVisible(registrations);
    m_cash->setVisible(cash);
    m_cashAxis->setVisible(cash);
    m_chartView->setVisible(registrations || cash);
}

// Starts one worker run and returns what OffThreadRun::start returns. Today's date and a copy of
// the rights are captured by value, so the worker reads no panel member. The result object is
// shared between the run and m_pending, and finished picks it up on the window thread. m_started
// counts every start that passes the guard, whatever start then returns.
bool DashboardPanel::refresh()
{
    // Never two at once, and nothing read for nobody.
    if (!m_active || m_run.isRunning())
        return false;
    const QDate today = Clock::today();
    const RightsTable rights = m_rights;
    auto result = std::make_shared<DashboardFigures>();
    m_pending = result;
    ++m_started;
    return m_run.start(m_spec, [result, today, rights](Database& db) {
        *result = Dashboard::refresh(db, today, rights);
    });
}

void DashboardPanel::finished(bool ok, const QString& error)
{
    // Taking m_pending out leaves it empty, so a second finished call for the same run has no
    // result to show.
    const std::shared_ptr<DashboardFigures> result = std::exchange(m_pending, nullptr);
    // A refresh that ends after the log off shows nothing.
    if (!m_active || !result)
        return;
    if (ok) {
        m_lastRefreshed = Clock::now();
        showFigures(*result);
        setStale(false);
        m_note->hide();
        return;
    }
    // The last figures stay, greyed, with a quiet note; the next tick tries again.
    setStale(true);
    // Tells how old the greyed figures are: the time of the last good refresh, or "login" when
    // none has succeeded yet. The error is squeezed to one line of at most 160 characters, and the
    // full text goes in the tooltip.
    const QString since = m_lastRefreshed.isValid()
                              ? m_lastRefreshed.toString(QStringLiteral("HH:mm"))
                              : QStringLiteral("login");
    m_note->setText(
        QStringLiteral("Not refreshed since %1: %2").arg(since, error.simplified().left(160)));
    m_note->setToolTip(error);
    m_note->show();
}

// Keeps the figures for the tile commands and sets the text of each tile whose shown flag is set;
// other tiles keep their previous text. registrationsPerDay and cashPerDay are read at each index
// of days, so they must be at least as long as days.
void DashboardPanel::showFigures(const DashboardFigures& f)
{
    m_figures = f;
    for (int t = 0; t < TileCount; ++t)
        if (f.shown[t])
            m_bodies[t]->setText(tileBody(Tile(t), f));
    // Without days, the chart keeps its previous points and ranges.
    if (f.days.isEmpty())
        return;
    QList<QPointF> registered, cash;
    // Starting at 1, 0 and 1 keeps both axes from having an empty range when every day is zero,
    // and keeps 0 inside the cash range.
    qint64 maxCount = 1;
    double minCash = 0, maxCash = 1;
    for (int i = 0; i < f.days.size(); ++i) {
        // Each point sits at noon of its day, inside an axis range that runs from midnight of the
        // first day to 23:59 of the last.
        const qreal x = QDateTime(f.days[i], QTime(12, 0)).toMSecsSinceEpoch();
        registered.append({x, qreal(f.registrationsPerDay[i])});
        cash.append({x, f.cashPerDay[i].toDb()});
        maxCount = std::max(maxCount, f.registrationsPerDay[i]);
        minCash = std::min(minCash, f.cashPerDay[i].toDb());
        maxCash = std::max(maxCash, f.cashPerDay[i].toDb());
    }
    // Each line is replaced only when the figures carry it; otherwise it keeps its last points.
    if (f.chartRegistrations)
        m_registrations->replace(registered);
    if (f.chartCash)
        m_cash->replace(cash);
    m_days->setRange(QDateTime(f.days.first(), QTime(0, 0)),
                     QDateTime(f.days.last(), QTime(23, 59)));
    // Round figures on the scales, whatever the day's amounts.
    const qint64 top = std::max<qint64>(4, (maxCount + 3) / 4 * 4);
    m_countAxis->setRange(0, double(top));
    // The cash axis first spans the lowest to the highest day, then applyNiceNumbers widens it to
    // round tick values.
    m_cashAxis->setRange(minCash, maxCash);
    m_cashAxis->applyNiceNumbers();
}

// Restyles every tile: stale figures get a more transparent background (alpha 150 instead of 235)
// and grey text. The style sheet is set on the button, but its QLabel rules also reach the title
// and body labels inside it.
void DashboardPanel::setStale(bool stale)
{
    m_stale = stale;
    const QString text = stale ? QStringLiteral("#8a8f98") : QStringLiteral("#1d3f6e");
    for (QPushButton* b : m_tiles)
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: rgba(255,255,255,%1); border: 1px solid "
                           "#9fb6d3; border-radius: 8px; text-align: left; }"
                           "QPushButton:hover { background: #fff8d8; }"
                           "QLabel { color: %2; font-size: 12px; }"
                           "QLabel#title { font-weight: bold; font-size: 13px; }")
                .arg(stale ? 150 : 235)
                .arg(text));
}

// Returns the current rich text of one tile's body.
QString DashboardPanel::tileText(Tile t) const
{
    return m_bodies[int(t)]->text();
}

// Returns the note's text while the note has not been hidden explicitly, even if the panel itself
// is off screen; otherwise returns an empty string.
QString DashboardPanel::note() const
{
    return m_note->isVisible() || !m_note->isHidden() ? m_note->text() : QString();
}

// The panel gets the database's connection spec so its worker can open its own connection; the
// session is not used.
void registerDashboard(ScreenRegistry& registry)
{
    registry.add(ScreenId::MainPanel,
                 [](Database& db, Session&) -> QWidget* { return new DashboardPanel(db.spec()); });
}

} // namespace wdx
