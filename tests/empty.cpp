// SPDX-License-Identifier: MIT
// The least a program costs: the baseline of the start-up cost tests.
int main()
{
    return 0;
}
