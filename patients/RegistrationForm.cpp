/*
 * Builds the widgets shared by registration screens and moves a RegistrationFields between those
 * widgets and the struct. The constructor creates each field with an object name and lays the
 * fields out in three group boxes: patient, "Attendant Info" and "Consultant". The screen that
 * owns the form places these boxes and fills the department and consultant lists. read() collects
 * texts, combo texts and the two selected ids. show() writes the fields back; any combo whose text
 * is not in its list falls back to its first entry.
 */
#include "RegistrationForm.h"

#include "Routines.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace wdx {

// The first entry, a single space, stands for no blood group; show() selects it when the stored
// group is empty or only spaces.
const QStringList kBloodGroups = {
    QStringLiteral(" "),      QStringLiteral("A+ive"), QStringLiteral("A-ive"),
    QStringLiteral("B+ive"),  QStringLiteral("B-ive"), QStringLiteral("AB+ive"),
    QStringLiteral("AB-ive"), QStringLiteral("O+ive"), QStringLiteral("O-ive")};

namespace {

// Creates a line edit without a parent. The group-box layout it is added to takes ownership. The
// object name lets findChild locate it.
QLineEdit* edit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    return e;
}

// Read-only combo filled with the given items. Department and consultant start empty and are
// filled by the screen.
QComboBox* list(const char* name, const QStringList& items = {})
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(false); // typing is ignored
    c->addItems(items);
    return c;
}

// Right-aligned so each caption sits against its field in the next grid column.
QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// Bold, centred label at 1.6 times the default point size, so a 9 pt default becomes 14.4 pt.
QLabel* sectionHeading(const QString& text)
{
    auto* heading = new QLabel(text);
    heading->setAlignment(Qt::AlignCenter);
    QFont hf = heading->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.6);
    hf.setBold(true);
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("QLabel { color: #1d3f6e; padding: 4px; }"));
    return heading;
}

// Widgets are created first and laid out afterwards. The public pointers stay valid for the screen
// because the layouts parent the widgets rather than deleting them.
RegistrationForm::RegistrationForm()
{
    pid = edit("patientId");
    // Restricted to digits because the screen turns this text into a patient id with toLongLong.
    ApplyKeyFilter(pid, KeyFilter::Digits);
    prNo = edit("prNumber");
    // Read-only because the PR number is proposed or loaded by the screen, never typed.
    prNo->setReadOnly(true);
    date = new QDateEdit;
    date->setObjectName(QStringLiteral("date"));
    date->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    date->setCalendarPopup(true);
    time = edit("time");
    name = edit("name");
    gender = list("gender", {QStringLiteral("Male"), QStringLiteral("Female")});
    age = edit("age");
    weight = edit("weight");
    contact = edit("contact");
    blood = list("bloodGroup", kBloodGroups);
    remarks = edit("remarks");
    address = edit("address");
    attName = edit("attName");
    attAge = edit("attAge");
    attGender = list("attGender", {QStringLiteral("Male"), QStringLiteral("Female")});
    attContact = edit("attContact");
    attRelation = edit("attRelation");
    department = list("department");
    consultant = list("consultant");
    refBy = edit("refBy");
    bp = edit("bp");
    pidSearch = new QPushButton(QStringLiteral("..."));
    pidSearch->setMaximumWidth(32);

    // A four-column grid of caption and field pairs; the r++ on a row's last field moves to the
    // next row.
    patient = new QGroupBox;
    auto* g = new QGridLayout(patient);
    int r = 0;
    g->addWidget(caption(QStringLiteral("Patient ID:")), r, 0);
    auto* pidRow = new QHBoxLayout;
    pidRow->addWidget(pid);
    pidRow->addWidget(pidSearch);
    g->addLayout(pidRow, r, 1);
    g->addWidget(caption(QStringLiteral("PR Number:")), r, 2);
    g->addWidget(prNo, r++, 3);
    g->addWidget(caption(QStringLiteral("Date:")), r, 0);
    g->addWidget(date, r, 1);
    g->addWidget(caption(QStringLiteral("Time:")), r, 2);
    g->addWidget(time, r++, 3);
    g->addWidget(caption(QStringLiteral("Name:")), r, 0);
    // Name and address span columns 1 to 3, the width of a full caption and field pair on the
    // right.
    g->addWidget(name, r, 1, 1, 3);
    ++r;
    g->addWidget(caption(QStringLiteral("Gender:")), r, 0);
    g->addWidget(gender, r, 1);
    g->addWidget(caption(QStringLiteral("Age:")), r, 2);
    g->addWidget(age, r++, 3);
    g->addWidget(caption(QStringLiteral("Weight:")), r, 0);
    g->addWidget(weight, r, 1);
    g->addWidget(caption(QStringLiteral("Contact #:")), r, 2);
    g->addWidget(contact, r++, 3);
    g->addWidget(caption(QStringLiteral("Blood Group:")), r, 0);
    g->addWidget(blood, r, 1);
    g->addWidget(caption(QStringLiteral("Remarks:")), r, 2);
    g->addWidget(remarks, r++, 3);
    g->addWidget(caption(QStringLiteral("Address:")), r, 0);
    g->addWidget(address, r, 1, 1, 3);

    attendant = new QGroupBox(QStringLiteral("Attendant Info"));
    auto* a = new QGridLayout(attendant);
    a->addWidget(caption(QStringLiteral("Att: Name:")), 0, 0);
    a->addWidget(attName, 0, 1, 1, 3);
    a->addWidget(caption(QStringLiteral("Age:")), 1, 0);
    a->addWidget(attAge, 1, 1);
    a->addWidget(caption(QStringLiteral("Gender:")), 1, 2);
    a->addWidget(attGender, 1, 3);
    a->addWidget(caption(QStringLiteral("Contact #:")), 2, 0);
    a->addWidget(attContact, 2, 1);
    a->addWidget(caption(QStringLiteral("Relation:")), 2, 2);
    a->addWidget(attRelation, 2, 3);

    consultantFrame = new QGroupBox(QStringLiteral("Consultant"));
    auto* c = new QGridLayout(consultantFrame);
    c->addWidget(caption(QStringLiteral("Department:")), 0, 0);
    c->addWidget(department, 0, 1, 1, 3);
    c->addWidget(caption(QStringLiteral("Consultant:")), 1, 0);
    c->addWidget(consultant, 1, 1, 1, 3);
    c->addWidget(caption(QStringLiteral("Refered by:")), 2, 0);
    c->addWidget(refBy, 2, 1);
    c->addWidget(caption(QStringLiteral("B. P.")), 2, 2);
    c->addWidget(bp, 2, 3);
}

// Combos give their current text. Department and consultant give the id stored with their selected
// item, read through SelectedId. History, tests and medicine are not on this form and keep their
// defaults.
RegistrationFields RegistrationForm::read() const
{
    RegistrationFields f;
    f.PID = pid->text();
    f.PRNO = prNo->text();
    f.date = date->date();
    f.time = time->text();
    f.name = name->text();
    f.gender = gender->currentText();
    f.age = age->text();
    f.weight = weight->text();
    f.contact = contact->text();
    f.bloodGroup = blood->currentText();
    f.remarks = remarks->text();
    f.address = address->text();
    f.attName = attName->text();
    f.attAge = attAge->text();
    f.attGender = attGender->currentText();
    f.attContact = attContact->text();
    f.attRelation = attRelation->text();
    f.depId = int(SelectedId(department));
    f.eid = int(SelectedId(consultant));
    f.refBy = refBy->text();
    f.bp = bp->text();
    return f;
}

// The department and consultant are not set here; the screen selects them by id after loading a
// record.
void RegistrationForm::show(const RegistrationFields& f)
{
    pid->setText(f.PID);
    prNo->setText(f.PRNO);
    date->setDate(f.date);
    time->setText(f.time);
    name->setText(f.name);
    // findText gives -1 for a text not in the list, and max(0, …) turns that into the first entry,
    // so an unknown gender shows as "Male".
    gender->setCurrentIndex(std::max(0, gender->findText(f.gender)));
    age->setText(f.age);
    weight->setText(f.weight);
    contact->setText(f.contact);
    // Trimmed first, so "  A+ive " matches "A+ive" and an empty or blank group matches the " "
    // entry.
    const int group = blood->findText(f.bloodGroup.trimmed().isEmpty() ? QStringLiteral(" ")
                                                                       : f.bloodGroup.trimmed());
    blood->setCurrentIndex(std::max(0, group));
    remarks->setText(f.remarks);
    address->setText(f.address);
    attName->setText(f.attName);
    attAge->setText(f.attAge);
    attGender->setCurrentIndex(std::max(0, attGender->findText(f.attGender)));
    attContact->setText(f.attContact);
    attRelation->setText(f.attRelation);
    refBy->setText(f.refBy);
    bp->setText(f.bp);
}

} // namespace wdx
