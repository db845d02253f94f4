/* SPDX-License-Identifier: MIT */
/* The least a C program costs: the baseline of the start-up cost tests. */
int main(void)
{
    return 0;
}
