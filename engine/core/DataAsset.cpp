/*
 * Defines the DataAsset type with an empty body, adding nothing more.
 */
#include "engine/core/DataAsset.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(DataAsset) {}

} // namespace spy
