// Placeholder entry point; replaced as the app is built.
int main() { return 0; }
