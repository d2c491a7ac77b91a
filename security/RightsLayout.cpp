/*
 * Describes the "User Rights" page: the twelve sections in tab order, each with its view caption,
 * an optional note and its detailed boxes, and the flag that each box sets. build assembles the
 * list, and rightsSections keeps it in a function-local static. rightsSection finds a section by
 * its number. RightsService::saveRights walks this list to decide which flags a section writes, so
 * the flag given to a box here decides which UsrRight column that box stores into.
 */
#include "RightsLayout.h"

#include <QStringList>

namespace wdx {

namespace {

// Boxes that set RSav, REDT, Rdlt, ... in column order, one after another.
QList<RightsBox> inOrder(const QStringList& captions, const QString& group = {},
                         int firstFlag = int(Flag::RSav))
{
    // Each caption takes the flag after the previous one, counting up through the Flag enum from
    // firstFlag. For example, three captions started at RSav set RSav and then the two flags that
    // follow it. Every box of one call gets the same group caption.
    QList<RightsBox> boxes;
    int f = firstFlag;
    for (const QString& c : captions)
        boxes.append({c, static_cast<Flag>(f++), group});
    return boxes;
}

QList<RightsSection> build()
{
    // Shared by sections 6, 10 and 11, which have only these four boxes.
    const QStringList saveEditDeleteReport = {QStringLiteral("Save"), QStringLiteral("Edit"),
                                              QStringLiteral("Delete"), QStringLiteral("Report")};
    QList<RightsSection> s;
    // Sections are appended in number order from 1 to 12. rightsSection relies on section n
    // sitting at index n - 1.
    s.append(
        {1,
         QStringLiteral("1-Accounts"),
         QStringLiteral("Allow to Accounts"),
         {},
         inOrder({QStringLiteral("Create Account head"), QStringLiteral("Edit Account details"),
                  QStringLiteral("Delete Account Heads"), QStringLiteral("Report"),
                  QStringLiteral("Change Default Prices"),
                  QStringLiteral("Account Period Closing")})});
    s.append({2,
              QStringLiteral("2-Receiption"),
              QStringLiteral("Allow to Receiption"),
              {},
              inOrder({QStringLiteral("Save General Record"), QStringLiteral("Edit Record"),
                       QStringLiteral("Delete Record"), QStringLiteral("See General Report"),
                       QStringLiteral("Allow Discount"), QStringLiteral("See Account Reports"),
                       QStringLiteral("Patient Master Records and Consultation ")})});
    s.append({3,
              QStringLiteral("3-Patient Admission"),
              QStringLiteral("Allow to Patient Admission"),
              {},
              inOrder({QStringLiteral("Save Record"), QStringLiteral("Edit"),
                       QStringLiteral("Delete"), QStringLiteral("See General Reports"),
                       QStringLiteral("Allow Discount"), QStringLiteral("See Account Reports")})});
    // Consultation does not count up from RSav: after Save it uses RRPt and then RA to RD, so each
    // box names its own flag.
    s.append({4,
              QStringLiteral("4-Consultation"),
              QStringLiteral("Allow to Consultation"),
              {},
              {{QStringLiteral("Save"), Flag::RSav, {}},
               {QStringLiteral("General Report"), Flag::RRPt, {}},
               {QStringLiteral("Manage History"), Flag::RA, {}},
               {QStringLiteral("Manage Lab Proposals"), Flag::RB, {}},
               {QStringLiteral("See Lab Record"), Flag::RC, {}},
               {QStringLiteral("Manage Lab Prescription"), Flag::RD, {}}}});
    // Seventeen boxes, which take seventeen flags in a row starting at RSav.
    s.append({5,
              QStringLiteral("5-Laboratory"),
              QStringLiteral("Allow to Laboratory"),
              {},
              inOrder({QStringLiteral("Patient Registration"), QStringLiteral("Edit Record"),
                       QStringLiteral("Delete Record"), QStringLiteral("General Reports"),
                       QStringLiteral("Allow Discount"), QStringLiteral("Test Saving"),
                       QStringLiteral("Test Editing"), QStringLiteral("Test Deletion"),
                       QStringLiteral("Price Changing"), QStringLiteral("Test Account Reporting"),
                       QStringLiteral("Test Result Entry"), QStringLiteral("Test Reporting"),
                       QStringLiteral("Ultra Sound"), QStringLiteral("X-RAY"),
                       QStringLiteral("CT Scan"), QStringLiteral("MRI"), QStringLiteral("ECG")})});
    // Section 7, after this one, joins two inOrder lists. The Main Store boxes count up from RSav
    // and the Pharmacy boxes count up from RE. Each list carries its own group caption, which
    // becomes a sub-frame inside Detailed Rights.
    s.append({6,
              QStringLiteral("6-Lab Collection Point"),
              QStringLiteral("Allow to lab collection point"),
              {},
              inOrder(saveEditDeleteReport)});
    // The medicine section has two groups of boxes: the main store, then the pharmacy counter.
    s.append(
        {7,
         QStringLiteral("7-Medicine"),
         QStringLiteral("Allow to Medicine Section"),
         {},
         inOrder({QStringLiteral("Save"), QStringLiteral("Edit"), QStringLiteral("Delete"),
                  QStringLiteral("Report Invoices"), QStringLiteral("Manage Master Data"),
                  QStringLiteral("Stock return"), QStringLiteral("Stock Issue"),
                  QStringLiteral("Stock Reporting")},
                 QStringLiteral("Main Store")) +
             inOrder({QStringLiteral("Save"), QStringLiteral("Edit"), QStringLiteral("Delete"),
                      QStringLiteral("Report Invoices"), QStringLiteral("Allow Discount"),
                      QStringLiteral("Issue Return"), QStringLiteral("General Stock Reporting"),
                      QStringLiteral("Manage Supplier Accounts")},
                     QStringLiteral("Pharmacy"), int(Flag::RE))});
    // Only three boxes, with the flags given one by one: RSav, RRPt and RA.
    s.append({8,
              QStringLiteral("8-IT Section"),
              QStringLiteral("Allow to IT Section"),
              {},
              {{QStringLiteral("Save and Start New Sessions"), Flag::RSav, {}},
               {QStringLiteral("Print Session Report"), Flag::RRPt, {}},
               {QStringLiteral("Print Receipt of Session"), Flag::RA, {}}}});
    // Twelve boxes, with flags in a row starting at RSav.
    s.append({9,
              QStringLiteral("9-Employee"),
              QStringLiteral("Allow to Employee Seection"),
              {},
              inOrder({QStringLiteral("Save"), QStringLiteral("Edit"), QStringLiteral("Delete"),
                       QStringLiteral("Report"), QStringLiteral("Master Data"),
                       QStringLiteral("Save Salary"), QStringLiteral("Advance Payments"),
                       QStringLiteral("Generate Salary"), QStringLiteral("Salary Payments"),
                       QStringLiteral("Staff Attendance"), QStringLiteral("General Reports"),
                       QStringLiteral("Salary Account Reports")})});
    s.append({10,
              QStringLiteral("10-Transport"),
              QStringLiteral("Allow to Transport"),
              {},
              inOrder(saveEditDeleteReport)});
    // The only section with a note under its view box.
    s.append({11, QStringLiteral("11-Master Records"), QStringLiteral("Allow to Master record"),
              QStringLiteral("Departments  Prescription Rooms and Wards"),
              inOrder(saveEditDeleteReport)});
    // The boxes start at RA rather than RSav and have no group. ApplyMenuRights reads RA, RB, RC
    // and RH of section 12 to enable menu items, so reordering these captions changes which box
    // drives which item.
    s.append(
        {12,
         QStringLiteral("12-Other"),
         QStringLiteral("Allow to view"),
         {},
         inOrder({QStringLiteral("Hospital Basic Information"), QStringLiteral("Options"),
                  QStringLiteral("Printer Queue"), QStringLiteral("Stock Consumption"),
                  QStringLiteral("(Delete All Records of Database)"),
                  QStringLiteral("Backup Databse"), QStringLiteral("Download Updated Exe File"),
                  QStringLiteral("Management View"), QStringLiteral("Equipment Section")},
                 {}, int(Flag::RA))});
    return s;
}

} // namespace

const QList<RightsSection>& rightsSections()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the run.
    static const QList<RightsSection> sections = build();
    return sections;
}

const RightsSection& rightsSection(int sect)
{
    // sect is the section number, 1 to 12, not an index. Any other value is out of range for
    // QList::at.
    return rightsSections().at(sect - 1);
}

} // namespace wdx
