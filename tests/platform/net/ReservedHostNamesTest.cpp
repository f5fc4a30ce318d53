/*
 * Checks which host names count as reserved, first by the name alone and then through the
 * resolver, which must answer such a name with an error and no addresses.
 */
#include "net/ReservedHostNames.h"
#include "net/HttpConnection.h"
#include "net/StreamError.h"

#include <gtest/gtest.h>

namespace {

TEST(ReservedHostNamesTest, OnlyTheReservedTopLevelDomainsNeverResolve) {
    struct Case {
        const char* host;
        bool reserved;
    };
    const Case cases[] = {
        {"alog.usagestats.example", true},
        {"api.lirvo.example.", true},
        {"WWW.LIRVO.EXAMPLE", true},
        {"example", true},
        {"a.b.invalid", true},
        {"host.test", true},
        {"www.example.com", false},
        {"example.org", false},
        {"testing", false},
        {"mytest", false},
        {"localhost", false},
        {"127.0.0.1", false},
        {"", false},
        {".", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::ReservedHostNames::neverResolves(c.host), c.reserved) << c.host;
}

TEST(ReservedHostNamesTest, TheResolverAnswersAReservedNameWithCannotFindHost) {
    core::Error error;
    EXPECT_TRUE(net::HttpConnection::resolve("oc.usagestats.example", 80, &error).empty());
    EXPECT_EQ(error.code, net::StreamError::kCannotFindHostCode);
    EXPECT_NE(error.description().find("oc.usagestats.example"), std::string::npos);

    // A literal address still resolves, and the error pointer may be null.
    EXPECT_FALSE(net::HttpConnection::resolve("127.0.0.1", 80, nullptr).empty());
}

} // namespace
