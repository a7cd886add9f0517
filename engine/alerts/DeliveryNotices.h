#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/alerts/Delivery.h"

// When the person is told of alert deliveries that fail or are dropped. A server that stays down
// fails every alert: of a failure box's text one stands at a time, and once the person closed it,
// it comes again only after a delivery of its kind succeeded or for settings it was not shown for
// (a settings page's test, asked for, shows it unless it stands). Deliveries dropped for a full
// queue are told once a run. A value; UI thread.
class DeliveryNotices {
public:
    // Whether to show the failure box `text` for the failed delivery `result`; a box shown counts
    // as standing until FailureClosed.
    bool ShowFailure(const std::string& text, const DeliveryResult& result);
    // The box of `text` was closed.
    void FailureClosed(const std::string& text);
    // A delivery reached its server: the closed boxes of its kind may come again.
    void Succeeded(const DeliveryResult& result);
    // Whether to tell that deliveries are dropped: true the first time a run.
    bool ShowDropped() { return !std::exchange(m_droppedTold, true); }

private:
    struct Box {
        bool mail = true;
        bool standing = false;
        std::set<std::string> told;  // the settings of the failures it told of, standing or closed
    };
    std::map<std::string, Box> m_boxes;
    bool m_droppedTold = false;
};

// The text that tells why alert deliveries of a kind are dropped.
std::string DroppedDeliveriesText(DeliveryJob::Kind kind);
