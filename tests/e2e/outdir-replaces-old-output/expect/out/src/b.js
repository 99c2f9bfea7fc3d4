export let b = "b";
