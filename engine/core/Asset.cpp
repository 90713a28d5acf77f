#include "engine/core/Asset.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(Asset) {}
SPY_DEFINE_TYPE(DataAsset) {}

} // namespace spy
