// Samples for the lint's own test: look-alikes no rule may flag. This file is never compiled.

// A format argument's null is SQL's NULL, written as its word: no value turned into empty text.
std::string SqlFormatArgument::shown() const {
    return isNull() ? std::string("NULL") : quoted(textOf(*this));
}

std::string SqlFormatArgument::bound(const SqlFormatArgument* argument) {
    return argument->isNull() ? std::string("NULL") : "?";
}
