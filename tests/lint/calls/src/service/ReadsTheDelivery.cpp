// Planted for the private-symbol check (never part of the build): the folder that may link the
// private one calls it, as its own.
namespace lirvo::RequestDelivery {
bool requestSentWhole(int error);
} // namespace lirvo::RequestDelivery

bool plantedServiceReads(int error) {
    return lirvo::RequestDelivery::requestSentWhole(error);
}
