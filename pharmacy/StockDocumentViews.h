#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace wdx {

class Database;

// The saved stock documents the view screens show.
enum class SavedKind { Purchase, PurchaseReturn, Issue, IssueReturn, Consumption };

// A saved card or note as a view screen shows it: header values and lines in line order.
// Viewing only reads: this workstation's unsaved card stays where it is, and a card saved
// without a reference shows 0.
struct SavedDocument {
    qint64 number = 0;
    int party = 0; // supplier, or issue point
    QString partyName;
    qint64 partyBalance = 0; // the supplier's stored balance
    QDate date;
    QString refNo;
    QList<QVariantMap> lines; // keys as savedLineKeys() lists them
    double total = 0;         // cards: the sum of the whole-number Net of the lines
};

// The line values a view lists, in column order.
QStringList savedLineKeys(SavedKind kind);
// The document with this number, none when it does not exist (a consumption note also when it
// has no lines).
std::optional<SavedDocument> viewSaved(Database& db, SavedKind kind, qint64 number);
// The highest number saved (of one issue point when `point` is above 0), 0 when none.
qint64 lastSaved(Database& db, SavedKind kind, int point = 0);
// The saved number after (step 1) or before (step -1) `number`; 0 when there is none.
qint64 neighbourSaved(Database& db, SavedKind kind, qint64 number, int step);

} // namespace wdx
