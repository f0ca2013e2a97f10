#pragma once
// --customer-log FILE: where the guests are, for checking long runs without a window.
//
// At the first frame of every second of game time, one line of JSON:
//
//   {"t":T,"level":L,"avatar":[x,z],
//    "doors":[{"path":P,"x":X,"z":Z,"open":B,"inside":N}],
//    "customers":[{"id":I,"x":X,"z":Z,"onArea":B,"state":S,"vip":B}]}
//
// "level" is the stored Level (the layout shown is Level modulo the number of layouts),
// "doors" are the gates with their animator's "Open" and their count of what stands inside,
// "onArea" says whether the customer's agent stands on the walkable area, "state" is the
// customer's state name and "vip" marks a VIP not bought yet.
#include <fstream>
#include <string>

namespace sim {

class CustomerLog {
public:
    bool Open(const std::string& path, std::string& error);
    // Called after every frame.
    void AfterFrame();

private:
    std::ofstream out_;
    double nextLine_ = 0;  // [seconds of game time]
};

}  // namespace sim
