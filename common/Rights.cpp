/*
 * Turns a rights flag into its column name, indexing the array by the enum's value. For example,
 * Flag::RRPt (value 4) gives "RRPt".
 */
#include "Rights.h"

namespace wdx {

QString RightsTable::flagName(Flag flag)
{
    static const char* const names[FlagCount] = {"Rvw", "RSav", "REDT", "Rdlt", "RRPt",
                                                 "RA",  "RB",   "RC",   "RD",   "RE",
                                                 "RF",  "RG",   "RH",   "RI",   "RJ",
                                                 "RK",  "RL",   "RM",   "RN"};
    return QString::fromLatin1(names[static_cast<int>(flag)]);
}

} // namespace wdx
