// Planted for the private-symbol check (never part of the build): the private folder's file copied
// into a screen's folder, so the screen's own library defines its symbols and needs none.
namespace lirvo::RequestDelivery {

bool requestSentWhole(int error) {
    return error == 1;
}

} // namespace lirvo::RequestDelivery
