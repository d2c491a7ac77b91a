#pragma once

#include "Clock.h"
#include "Problem.h"
#include "StockDocuments.h"
#include "WorkingLines.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace wdx {

class Database;
struct Session;

// One line of a consumption note: whole packs and loose units of one batch at the point.
struct ConsumptionLine {
    int sno = 0;
    QString code;
    QString name;
    QString batch;
    int qty = 0;   // whole packs
    int units = 0; // loose units
};

struct ConsumptionNote {
    int point = 0;
    QDate date = Clock::today();
    QList<ConsumptionLine> lines; // entry order, sno 1 first
};

// Stock used up at an issue point without a sale (the laboratory's reagents and materials).
// Working lines are kept per user and workstation; the save writes the note and settles the
// point's stock in one transaction. No money moves.
class ConsumptionDesk {
public:
    ConsumptionDesk(Database& db, const Session& session);

    WorkingLines& working() { return m_working; }

    // The batch proposed for an item: its first batch with stock at the point.
    QString proposedBatch(const QString& code, int point);
    // Checks a line as Enter in Units does and, when accepted, writes it to the working lines
    // (the first line of a note clears what a former one left) with the note's point and
    // proposed number.
    std::optional<Problem> putLine(const ConsumptionLine& line,
                                   const QList<ConsumptionLine>& others, int point,
                                   qint64 proposedNumber);
    // The note left unsaved on this workstation by this user.
    ConsumptionNote restore() const;

    // Saves the note whole in one transaction, or nothing: every line is checked again against
    // what its batch and item hold at the point, in units.
    SaveResult save(const ConsumptionNote& note);

private:
    // Units the batch holds at the point (packs x pack + loose units), 0 when unknown.
    qint64 batchUnits(const QString& code, const QString& batch, int point);

    Database& m_db;
    const Session& m_session;
    WorkingLines m_working;
};

} // namespace wdx
