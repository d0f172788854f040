// How a check tells what one step would change in a file: the lines as
// they stand before and after the step, the differing middle between their
// longest common start and end, as "a run inserts 2 lines after line 7:"
// or "a run replaces 1 line from line 3 with 2 lines:", then each removed
// line marked "-" and each inserted line marked "+".

#ifndef ORVANTA_REGISTRATION_CHANGE_REPORT_H_
#define ORVANTA_REGISTRATION_CHANGE_REPORT_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace orvanta::registration {

// Tells on `out` the change from `before` to `after`. `origin` holds, for
// each line before the step, its number in the file as it was read (0 for a
// line that an earlier step inserted), and is updated to the lines after.
void tell_change(const std::vector<std::string>& before, const std::vector<std::string>& after,
                 std::vector<std::size_t>& origin, std::ostream& out);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_CHANGE_REPORT_H_
