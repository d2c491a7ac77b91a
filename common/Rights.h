#pragma once

#include <QString>
#include <array>

namespace wdx {

// The nineteen flags of one rights section, in the order of the UsrRight columns.
enum class Flag : int {
    Rvw, RSav, REDT, Rdlt, RRPt, RA, RB, RC, RD, RE, RF, RG, RH, RI, RJ, RK, RL, RM, RN
};
inline constexpr int FlagCount = 19;
inline constexpr int SectionCount = 12;

// A user's rights: twelve sections (1..12) of nineteen flags. Plain data; the security module
// loads and saves it, every screen asks it.
class RightsTable {
public:
    bool has(int section, Flag flag) const
    {
        if (section < 1 || section > SectionCount)
            return false;
        return m_flags[section - 1][static_cast<int>(flag)];
    }
    void set(int section, Flag flag, bool on)
    {
        if (section >= 1 && section <= SectionCount)
            m_flags[section - 1][static_cast<int>(flag)] = on;
    }
    void grantAll()
    {
        for (auto& s : m_flags)
            s.fill(true);
    }
    void clear()
    {
        for (auto& s : m_flags)
            s.fill(false);
    }
    static QString flagName(Flag flag);

private:
    std::array<std::array<bool, FlagCount>, SectionCount> m_flags{};
};

} // namespace wdx
