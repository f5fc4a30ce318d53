#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/MyCommentItem.h"
#include "service/ServiceBase.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// The web service of the user's own comments on past stays: the comments page
// by page, the comment written for one order, and a new comment with its
// ratings. A reply succeeds when its "isok" is 1; a failed reply shows no
// alert of this service and serviceFinished(15) still follows.
class MyCommentService final : public ServiceBase {
public:
    enum State : unsigned {
        kCommentList = 0,    // getMyCommentList
        kSubmitComment = 1,  // submitMyComment
        kCommentOfOrder = 2, // getMyCommentByOrderId
    };

    MyCommentService();

    unsigned myCommentServiceState() const { return static_cast<unsigned>(callState()); }
    void setMyCommentServiceState(unsigned state) { setCallState(static_cast<int>(state)); }

    // GET userid, page, pagesize, status ("on" waiting, "off" written), key;
    // code over userid; os. Missing values go out as "(null)".
    void getMyCommentList(const core::Value& dic);
    // POST userid, key; code over userid; orderid, tm1, tm2, haoping; os;
    // comefrom "iphone"; price, facilities, location, health, content.
    void submitMyComment(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // GET userid, key; code over userid; orderid; os.
    void getMyCommentByOrderId(const core::Value& dic);

    // The comments of the last list or order reply; the service's own list
    // for its whole life, emptied and refilled in place.
    const std::vector<MyCommentItem>& myCommentArray() const { return m_myCommentArray; }
    // The number of pages of the list as the reply gave it; kept until a
    // successful list reply replaces it.
    const std::optional<std::string>& totalPage() const { return m_totalPage; }
    void setTotalPage(std::optional<std::string> value) { m_totalPage = std::move(value); }
    // The whole reply to the last successful submission ("isok", "msg", ...):
    // never null, empty until a submission succeeds, filled in place.
    const core::Value& myCommentFormResult() const { return m_myCommentFormResult; }
    // The message of the last publishing reply that refused it ("isok" 0), empty when it gave none.
    const std::string& myCommentFormRefusal() const { return m_myCommentFormRefusal; }

    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void parseComment(const core::Value& reply);
    void parseCommentForm(const core::Value& reply);
    void parseCommentByOrderId(const core::Value& reply);

    Constants m_constants;
    std::vector<MyCommentItem> m_myCommentArray;
    std::optional<std::string> m_totalPage;
    core::Value m_myCommentFormResult{core::Value::dictionary()};
    std::string m_myCommentFormRefusal;
};

} // namespace lirvo
