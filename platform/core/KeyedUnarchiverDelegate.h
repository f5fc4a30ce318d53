#pragma once

#include <string>
#include <vector>

namespace core {

class KeyedUnarchiver;

// The unarchiver's delegate (held weakly by the unarchiver).
class KeyedUnarchiverDelegate {
public:
    virtual ~KeyedUnarchiverDelegate() = default;

    // unarchiver:cannotDecodeObjectOfClassName:originalClasses: - asked, before
    // anything is made, for a class the unarchive cannot use (not registered,
    // or not among the accepted classes), with the archive's "$classes" chain
    // (the class and its ancestors, in the archive's order). The answer is the
    // name of a class to decode it as instead, or empty for none; a
    // substitute must itself be a value class or a registered, accepted
    // class, else the unarchive fails.
    virtual std::string
    unarchiverCannotDecodeObjectOfClassName(KeyedUnarchiver& unarchiver, const std::string& className,
                                            const std::vector<std::string>& originalClasses) {
        (void)unarchiver;
        (void)className;
        (void)originalClasses;
        return {};
    }
};

} // namespace core
