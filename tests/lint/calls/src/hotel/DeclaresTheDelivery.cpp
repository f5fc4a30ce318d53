// Planted for the private-symbol check (never part of the build): a screen that declares the
// private folder's function itself and calls it, which compiles, and links wherever the program's
// link line carries the private library anyway.
namespace lirvo::RequestDelivery {
bool requestSentWhole(int error);
} // namespace lirvo::RequestDelivery

bool plantedScreenReads(int error) {
    return lirvo::RequestDelivery::requestSentWhole(error);
}
