// The compilation that precompiles the test programs' common headers.
int main() { return 0; }
