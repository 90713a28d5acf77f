/*
 * Defines Asset's type description, adding no fields or operations.
 */
#include "engine/core/Asset.h"

#include "engine/core/TypeBuilder.h"

namespace spy {

SPY_DEFINE_TYPE(Asset) {}

} // namespace spy
