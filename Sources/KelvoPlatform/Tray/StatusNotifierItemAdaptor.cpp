/*
 * Ties the adaptor to its item, which becomes its QObject parent.
 */
#include "KelvoPlatform/Tray/StatusNotifierItemAdaptor.hpp"

namespace kelvo {

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), item_(item) {}

}  // namespace kelvo
