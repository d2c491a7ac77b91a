#pragma once

#include "Dashboard.h"
#include "MainPanel.h"
#include "OffThreadRun.h"

#include <QTime>
#include <memory>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QTimer;
class QValueAxis;

namespace wdx {

// The morning dashboard under the main screen's buttons: six tiles and a 14-day chart. Figures
// are read on a worker over a connection of its own, at login and every minute while logged
// in; the window thread only sets texts and the chart's points.
class DashboardPanel : public MainPanel {
    Q_OBJECT
public:
    explicit DashboardPanel(const ConnectionSpec& spec, QWidget* parent = nullptr);
    ~DashboardPanel() override;

    bool loggedIn(const RightsTable& rights) override;
    void loggedOff() override;

    // Starts a refresh now; false when logged off or while one is still running.
    bool refresh();
    bool isRefreshing() const { return m_run.isRunning(); }
    // Waits for the refresh in flight and shows its result (tests, closing).
    void waitForRefresh() { m_run.wait(); }
    bool isActive() const { return m_active; }
    int refreshesStarted() const { return m_started; }
    bool isStale() const { return m_stale; }

    const DashboardFigures& figures() const { return m_figures; }
    QPushButton* tile(Tile t) const { return m_tiles[int(t)]; }
    QString tileText(Tile t) const;
    QString note() const;
    QChartView* chart() const { return m_chartView; }
    QLineSeries* registrationsSeries() const { return m_registrations; }
    QLineSeries* cashSeries() const { return m_cash; }
    QTimer* timer() const { return m_timer; }

    // Refresh interval while logged in.
    static constexpr int IntervalMs = 60000;

private:
    void finished(bool ok, const QString& error);
    void showFigures(const DashboardFigures& f);
    void setStale(bool stale);
    void applyVisibility();

    ConnectionSpec m_spec;
    RightsTable m_rights;
    bool m_active = false;
    bool m_stale = false;
    int m_started = 0;
    QTime m_lastRefreshed;
    DashboardFigures m_figures;
    // What the worker fills; read on the window thread once the run has finished.
    std::shared_ptr<DashboardFigures> m_pending;

    QPushButton* m_tiles[TileCount] = {};
    QLabel* m_bodies[TileCount] = {};
    QLabel* m_note;
    QChart* m_chart;
    QChartView* m_chartView;
    QLineSeries* m_registrations;
    QLineSeries* m_cash;
    QDateTimeAxis* m_days;
    QValueAxis* m_countAxis;
    QValueAxis* m_cashAxis;
    QTimer* m_timer;
    // Last: destroyed first, it waits for a refresh still running.
    OffThreadRun m_run;
};

// Registers the dashboard as the main screen's panel.
void registerDashboard(class ScreenRegistry& registry);

} // namespace wdx
