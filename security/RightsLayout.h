#pragma once

#include "Rights.h"

#include <QList>
#include <QString>

namespace wdx {

// One detailed check box of a rights section and the flag it sets.
struct RightsBox {
    QString caption;
    Flag flag;
    QString group; // sub-frame caption inside "Detailed Rights", empty for none
};

// One section tab of the "User Rights" page.
struct RightsSection {
    int sect = 0;
    QString tab;
    QString viewCaption; // the check box that sets Rvw
    QString note;        // a line under the view box, empty for none
    QList<RightsBox> boxes;
};

// The twelve sections in tab order, with their boxes in the order they are shown.
const QList<RightsSection>& rightsSections();
const RightsSection& rightsSection(int sect);

} // namespace wdx
