#pragma once

#include "Registrations.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wdx {

// The blood groups a patient may have, " " for none.
extern const QStringList kBloodGroups;

// A screen's large heading ("RECEIPTION SECTION").
QLabel* sectionHeading(const QString& text);

// The fields every registration screen shows, reception and admission alike: the patient
// frame (with "Patient ID:", "PR Number:", date and time), "Attendant Info" and the
// "Consultant" frame. The screen places the three frames and wires the fields.
struct RegistrationForm {
    RegistrationForm();

    RegistrationFields read() const;
    // Shows the fields (the consultant's texts are the screen's own).
    void show(const RegistrationFields& f);

    QLineEdit *pid, *prNo, *time, *name, *age, *weight, *contact, *remarks, *address, *attName,
        *attAge, *attContact, *attRelation, *refBy, *bp;
    QDateEdit* date;
    QComboBox *gender, *blood, *attGender, *department, *consultant;
    QPushButton* pidSearch; // the search button next to "Patient ID:"
    QGroupBox *patient, *attendant, *consultantFrame;
};

} // namespace wdx
