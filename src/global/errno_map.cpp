// The only place where system error numbers meet the program's error set.
#include <cerrno>

#include "global/error.h"

namespace tolvik {

// Several numbers share one error, so an Error cannot be turned back into a single errno. A number
// with no case becomes Unexpected, EINTR among them, so a caller that retries interrupted calls
// has to look at errno before converting.
Error errorFromErrno(int err) {
  switch (err) {
    // None makes a Status that is ok(), so convert only after a call has failed.
    case 0: return Error::None;
    case ENOENT: return Error::FileNotFound;
    case EACCES: return Error::AccessDenied;
    case EPERM: return Error::AccessDenied;
    case ENAMETOOLONG: return Error::NameTooLong;
    case ELOOP: return Error::SymLinkLoop;
    case EISDIR: return Error::IsDir;
    case ENOTDIR: return Error::NotDir;
    case EMFILE: return Error::ProcessFdQuotaExceeded;
    case ENFILE: return Error::SystemFdQuotaExceeded;
    case ENOMEM: return Error::SystemResources;
    case ENOSPC: return Error::NoSpaceLeft;
    case EDQUOT: return Error::DiskQuota;
    case EFBIG: return Error::FileTooBig;
    case EIO: return Error::InputOutput;
    case EPIPE: return Error::BrokenPipe;
    // On Linux EWOULDBLOCK is the same number, so a case of its own would not compile.
    case EAGAIN: return Error::WouldBlock;
    case EEXIST: return Error::PathAlreadyExists;
    case ENODEV: return Error::NoDevice;
    case ENXIO: return Error::NoDevice;
    case EBUSY: return Error::DeviceBusy;
    case EROFS: return Error::ReadOnlyFileSystem;
    case EMLINK: return Error::LinkQuotaExceeded;
    case EXDEV: return Error::RenameAcrossMountPoints;
    case ESPIPE: return Error::Unseekable;
    case EOVERFLOW: return Error::Overflow;
    case EINVAL: return Error::InvalidArgument;
    case ETXTBSY: return Error::FileBusy;
    case ECONNRESET: return Error::ConnectionResetByPeer;
    case ECONNREFUSED: return Error::ConnectionRefused;
    case ECONNABORTED: return Error::ConnectionAborted;
    case ETIMEDOUT: return Error::ConnectionTimedOut;
    case EADDRINUSE: return Error::AddressInUse;
    case EADDRNOTAVAIL: return Error::AddressNotAvailable;
    case ENETUNREACH: return Error::NetworkUnreachable;
    case ENOTCONN: return Error::SocketNotConnected;
    case ENOTSOCK: return Error::FileDescriptorNotASocket;
    case EAFNOSUPPORT: return Error::AddressFamilyNotSupported;
    case EPROTONOSUPPORT: return Error::ProtocolNotSupported;
    // ENOTSUP is this same number on Linux and lands here too.
    case EOPNOTSUPP: return Error::OperationNotSupported;
    case EMSGSIZE: return Error::MessageTooBig;
    default: return Error::Unexpected;
  }
}

}  // namespace tolvik
