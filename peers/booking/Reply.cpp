#include "booking/Reply.h"

namespace booking {

Reply Reply::json(const Json& value) {
    Reply reply;
    // Chinese text stays UTF-8 on the wire; invalid bytes (never in our data)
    // are replaced rather than failing the call.
    reply.body = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return reply;
}

Reply Reply::data(std::string contentType, std::string body) {
    Reply reply;
    reply.contentType = std::move(contentType);
    reply.body = std::move(body);
    return reply;
}

Reply Reply::notFound() {
    Reply reply;
    reply.status = 404;
    reply.contentType = "text/html;charset=utf-8";
    reply.body = "<html><body><h1>404 Not Found</h1></body></html>";
    return reply;
}

Reply Reply::ok(const Json& result, const std::string& msg) {
    Json reply = Json::object();
    reply["isok"] = 1;
    reply["msg"] = msg;
    reply["result"] = result;
    return json(reply);
}

Reply Reply::fail(const std::string& msg, const Json& result) {
    Json reply = Json::object();
    reply["isok"] = 0;
    reply["msg"] = msg;
    if (!result.is_null())
        reply["result"] = result;
    return json(reply);
}

} // namespace booking
