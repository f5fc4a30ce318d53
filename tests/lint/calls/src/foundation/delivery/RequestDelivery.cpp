// Planted for the private-symbol check (never part of the build): what a private folder defines.
namespace lirvo::RequestDelivery {

bool requestSentWhole(int error) {
    return error == 1;
}

} // namespace lirvo::RequestDelivery
