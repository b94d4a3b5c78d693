export { toast, closeToast, toastQueue, type ToastContent, type ToastTone, type ToastAction } from "./toast";
export { Toaster } from "./Toaster";
