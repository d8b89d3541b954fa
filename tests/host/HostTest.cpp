#include <gtest/gtest.h>

TEST (HostTest, Placeholder) {}
