// A library loaded at run time whose thread-local data the C library keeps in
// a block it allocates with malloc, one per thread, on first use.
namespace
{
thread_local long t_block[2];
}

extern "C" __attribute__((visibility("default"))) void* pw_tls_probe_block()
{
    return t_block;
}
