mod r#type;

mod r#async {
    mod inner;
}

#[cfg_attr(unix, path = "sys/unix.rs")]
#[cfg_attr(windows, path = "sys/windows.rs")]
mod sys;

#[cfg_attr(feature = "os", cfg_attr(target_os = "linux", path = "nested/linux.rs"))]
mod plat;
