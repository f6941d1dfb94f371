// The one Asio context behind the network layer (for code of this layer and its tests only: it
// pulls in the Asio headers).
#pragma once

#include <boost/asio/io_context.hpp>

namespace platform::net {

boost::asio::io_context& io_context();

}  // namespace platform::net
