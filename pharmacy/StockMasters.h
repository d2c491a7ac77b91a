#pragma once

#include "ListQuery.h"
#include "Problem.h"

#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// The pages of "Additin Section".
enum class MasterPage { Company, Supplier, IssuePoint, StockUnit };

// The fields of one page (unused ones stay empty): maker code, name, short name, address,
// contact; supplier code, name, address, contact and account; issue point code, name and
// remarks (in `address`); unit id and name.
struct MasterFields {
    QString code;
    QString name;
    QString shortName;
    QString address;
    QString contact;
    QString account = QStringLiteral("104");
};

// Makers, suppliers, issue points and stock units: proposals, save or replace, delete refusals,
// the page lists and printouts, and the copy of makers into suppliers behind an access code.
class StockMasters {
public:
    StockMasters(Database& db, Session& session);

    // The settings file that holds the access code of the copy (its default comes from the
    // installation's defaults folder).
    static QString accessCodeFile();

    qint64 nextCode(MasterPage page) const;
    // The replace question when the code exists ("Company exists with the name ..."), with its
    // title; none for a new code.
    std::optional<Problem> replaceQuestion(MasterPage page, const MasterFields& fields) const;
    // Checks the fields in order and fills the defaults.
    std::optional<Problem> check(MasterPage page, MasterFields& fields) const;
    // Writes the row: `replace` updates the row of the code (the user said Yes); otherwise a
    // new row, moved to the next free code when another workstation took it meanwhile.
    // fields.code holds the stored code. The "Record Saved " message comes from savedMessage().
    std::optional<Problem> save(MasterPage page, MasterFields& fields, bool replace);
    static Problem savedMessage(MasterPage page);

    // Refusal of deleting the code (dependent rows, rights), none when the question may be
    // asked; the question itself and the deletion.
    std::optional<Problem> deleteRefusal(MasterPage page, const QString& code) const;
    static Problem deleteQuestion(MasterPage page);
    std::optional<Problem> remove(MasterPage page, const QString& code);

    // The page's grid (makers: starting with the search text, by name or serial).
    ListQuery list(MasterPage page, const QString& search = {}, bool byName = true) const;
    // The page's printout query; a Problem for the units page, which cannot print.
    std::optional<Problem> printRefusal(MasterPage page) const;
    ListQuery printQuery(MasterPage page) const;
    static QString printLayout(MasterPage page);

    // The copy of makers into suppliers: nothing unless `typed` is the access code. Suppliers
    // get the next numbers, one per maker name not yet a supplier (any letter case), with
    // account 104, and "General" (0) when missing, in one transaction. True when it ran.
    bool copyMakersToSuppliers(const QString& typed, std::optional<Problem>* failure = nullptr);

private:
    bool right(int flag) const;
    Database& m_db;
    Session& m_session;
};

} // namespace wdx
