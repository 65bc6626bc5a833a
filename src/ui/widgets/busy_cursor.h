// The busy cursor over every window of the program while a change of the
// library runs on the window thread: a merge of large databases takes a
// moment, and the window cannot answer until it is done.
#pragma once

namespace dedidore {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace dedidore
