#pragma once
// The codes the board's tests run with. Every log line of the suite is
// searched for the private ones afterwards.
namespace tillmark::board {

inline constexpr const char* kTestPrivateCode = "Tq3-wZ8_pL5xVb7NcR2mKj9HsYd4Gf6AeU1oIu0yTt_-";
inline constexpr const char* kTestPublicCode = "public-read-7Hq2";

}  // namespace tillmark::board
