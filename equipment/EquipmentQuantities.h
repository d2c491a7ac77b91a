#pragma once

namespace wdx {

class Database;

// Sets EQAssets.Qty of one equipment to its store quantity (purchased - issued + returned),
// in one UPDATE inside the caller's transaction; an unknown id changes nothing.
void EquipmentQty(Database& db, int equipmentId);

} // namespace wdx
