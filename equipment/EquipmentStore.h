#pragma once

#include "Problem.h"
#include "ReportPages.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The four kinds of equipment voucher. They differ only in their table, columns, section
// caption, quantity check and messages, which EquipmentVoucherKind names.
enum class EqVoucher { Purchase, Issue, Withdrawal, Return };

struct EquipmentVoucherKind {
    QString table;          // EQPurchase, EQIssued, EQOut, EQReturn
    QString number;         // PurchID, IssID, OtID, RID
    QString date;           // PDate, IssDate, ODate, RDate
    QString page;           // "Purchase", "Issue", "Withdrawal ", "Returned"
    QString title;          // the screen's title
    QString reportTitle;    // "Equipment Purchase", "Equipment Issued", ...
    QString sectionCaption; // "To Section:" / "From Section:"; empty on the purchase
    QString exceeded;       // the over-quantity message, up to the present quantity
    bool hasSection() const { return !sectionCaption.isEmpty(); }
};
const EquipmentVoucherKind& equipmentVoucher(EqVoucher kind);

// Sections and equipment, and the store's stock reports.
class EquipmentMasters {
public:
    explicit EquipmentMasters(Database& db) : m_db(db) {}

    QList<QPair<int, QString>> sections();
    qint64 proposedSection();
    qint64 proposedEquipment();
    // A loaded row (loaded true) is updated; a new one takes its number inside the save (the
    // proposal, or the next free one when another workstation took it). The number saved
    // comes back in id.
    std::optional<Problem> saveSection(qint64& id, const QString& name, bool loaded);
    std::optional<Problem> saveEquipment(qint64& id, const QString& name, const QString& desc,
                                         bool loaded);
    // False (and nothing said) while any voucher names it, or when it does not exist.
    bool canDeleteSection(qint64 id);
    bool canDeleteEquipment(qint64 id);
    void deleteSection(qint64 id);
    void deleteEquipment(qint64 id);
    // Every equipment's store quantity from the vouchers, in one statement.
    void refreshQuantities();

    ReportPages equipmentsReport(const Session& session);
    ReportPages sectionReport(const Session& session, qint64 section, const QString& name);

private:
    bool used(const QString& column, qint64 id);
    Database& m_db;
};

struct EquipmentLine {
    int sno = 0;
    qint64 fid = 0;
    QString name;
    qint64 qty = 0;
};

struct EquipmentReportFilter {
    bool useDate = false;
    QDate from, to;
    qint64 item = 0; // 0: every equipment
    QString itemName;
    qint64 section = -1; // -1: all sections
};

// One kind of equipment voucher without widgets: search, line checks, the save and the views.
class EquipmentVoucherDesk {
public:
    EquipmentVoucherDesk(Database& db, EqVoucher kind) : m_db(db), m_kind(kind) {}

    const EquipmentVoucherKind& kind() const { return equipmentVoucher(m_kind); }
    qint64 proposedNumber();
    // Equipment whose id is the number typed or whose name starts with the text (any case);
    // on withdrawals and returns only what the section holds. FID, FAName, FDesc, Qty.
    QList<QVariantMap> search(const QString& text, qint64 section);
    // Equipment by name only, for the choice grid.
    QList<QVariantMap> searchByName(const QString& text, qint64 section);
    // What may leave now: the store's quantity computed from the vouchers (issue), or what the
    // section holds (withdrawal, return).
    qint64 present(qint64 fid, qint64 section);
    // The line checks of the entry line; `editing` skips the duplicate check of that line.
    std::optional<Problem> checkLine(const EquipmentLine& line, const QList<EquipmentLine>& lines,
                                     qint64 section, bool editing);
    // Saves the voucher in one transaction under the next free number, every line checked
    // again against what is present now; the number saved, or why nothing was written.
    struct Saved {
        qint64 number = 0;
        std::optional<Problem> problem;
    };
    Saved save(const QList<EquipmentLine>& lines, qint64 section, const QDate& date);

    struct View {
        qint64 number = 0;
        QDate date;
        QString sectionName;
        QList<EquipmentLine> lines;
    };
    std::optional<View> view(qint64 number);
    qint64 last();
    qint64 neighbour(qint64 number, int step);

    ReportPages report(const Session& session, const EquipmentReportFilter& filter);

private:
    Database& m_db;
    EqVoucher m_kind;
};

} // namespace wdx
