#pragma once

#include "ListQuery.h"
#include "Problem.h"
#include "Rights.h"
#include "StockModel.h"

#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
struct Session;

// Stock rights (section 7 of the rights table).
inline constexpr int StockRights = 7;

// What the "Entry" page of the item card holds, as typed.
struct ItemFields {
    QString code;
    QString name;
    QString packing;
    QString retail;
    QString cdisc;
    QString tp;
    QString disc;
    QString cost;
    QString stax;
    QString company; // the maker entry: id, blanks, name
    QString cmpSno;
    QString barcode; // as scanned; empty: none
};

// What a cleared card shows: the next serial, the code before it and the proposed code.
struct ItemProposal {
    qint64 sno = 1;
    QString lastCode;
    QString code; // empty when codes are typed ("Load Item Code as Numeric Serial" ticked)
};

// A maker as the drop-downs list it.
struct MakerEntry {
    int id = 0;
    QString name;
};

// The item catalogue behind "Stock Card": proposals, loading, the field check and the save,
// deletion with renumbering, in-place editing of the list and of minimum quantities, the
// refresh of stored quantities and the card's reports. The screen only reads fields and shows
// what comes back.
class ItemCatalogue {
public:
    ItemCatalogue(Database& db, Session& session);

    // Opening the card: null minimum quantities and bonus packs become 0.
    void open();
    // "Load Item Code as Numeric Serial" (Info row 9), stored at once when changed.
    bool numericSerial() const;
    std::optional<Problem> setNumericSerial(bool ticked);

    // A new item: nothing is loaded any more.
    ItemProposal ClearAll();
    // Loads the item with this code onto the card; none (a new item) when there is no such item.
    std::optional<ItemFields> LoadRecord(const QString& code, qint64* sno = nullptr);
    QString loadedCode() const { return m_loaded; }

    QList<MakerEntry> makers(const QString& startsWith = {}, bool contains = false) const;
    // "Company:" as loaded: id, four blanks, name ("0    General Items" for an unknown maker).
    QString companyEntry(int makerId) const;
    // Highest serial of the maker's items plus one.
    qint64 nextCompanySerial(int makerId) const;

    // Price keys: Enter in "Comp. Disc:", Home in "Comp. Disc:", Enter in "Extra Disc:". Each
    // gives the new text ("0.000"); the Home key gives the retail unchanged at a discount of
    // 100 or more.
    static QString tradePrice(const QString& retail, const QString& cdisc);
    static QString retailPrice(const QString& tp, const QString& cdisc, const QString& retail);
    static QString costPrice(const QString& tp, const QString& disc);

    // The field check of "&Save", in order; fills the defaults and formats the prices.
    std::optional<Problem> CHK(ItemFields& fields) const;
    // A barcode the card may keep: an 8-, 12- or 13-digit number needs its right check digit.
    static std::optional<Problem> checkBarcode(const QString& barcode);
    // Saves in one transaction: the loaded item is updated; anything else is a new item, which
    // never overwrites another (a proposed numeric code taken meanwhile moves to the next free
    // number, a typed code of another item is refused). Recomputes the item's store quantity
    // and carries name and tax to its rows at the points. fields.code holds the stored code.
    // Changing the barcode needs the edit right; a barcode another item has is refused, naming
    // that item.
    std::optional<Problem> save(ItemFields& fields);

    // Refusal of deleting the item, none when the question may be asked.
    std::optional<Problem> deleteRefusal(const QString& code) const;
    // Deletes and renumbers the catalogue in one transaction.
    std::optional<Problem> deleteItem(const QString& code);

    // The list: name containing the text, maker (0: all), ordered by name.
    ListQuery list(const QString& nameContains, int makerId) const;
    // Columns of the list that accept typing.
    static QStringList editableColumns();
    // Writes one typed cell of the list; the database's refusal comes back as a Problem.
    std::optional<Problem> editCell(const QString& code, const QString& column,
                                    const QString& value);

    // " Minimum Qunatity" page.
    ListQuery minimumList(int makerId, const QString& nameContains) const;
    std::optional<Problem> setMinimum(const QString& code, const QString& value);

    // "Refresh Quantity": every stored quantity of the main store.
    std::optional<Problem> refreshQuantity(const StockProgress& progress = {});

    // Reports: the item list, the minimum-quantity list, the order list of a maker and the
    // report page's list. Each gives its title and query; rights are checked by reportRefusal.
    struct Printout {
        QString title;
        ListQuery query;
    };
    std::optional<Problem> reportRefusal() const;
    Printout itemReport() const;
    Printout minimumReport() const;
    // Items at or below their minimum quantity, among those with a minimum set.
    static qint64 itemsAtMinimum(Database& db);
    Printout orderReport(const QString& makerEntry) const;
    enum class Comparison { Greater, Less, Equal, NotEqual, Minimum };
    enum class Basis { Cost, Trade, Retail };
    Printout reportPage(const QString& makerEntry, bool byMaker, bool byQuantity,
                        Comparison comparison, const QString& number, Basis basis) const;

private:
    bool right(Flag flag) const;
    static Problem refusedDelete();
    Database& m_db;
    Session& m_session;
    QString m_loaded;   // the item on the card, the only one "&Save" may change
    QString m_proposed; // the numeric code this card proposed
};

} // namespace wdx
